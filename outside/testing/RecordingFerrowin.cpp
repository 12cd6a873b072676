// A test double of the updater under its installed name, ferrowin.exe: it notes how it was
// started and ends. One JSON line is appended to the file OUTSIDE_CALL_LOG names, else to
// Logs/outside-calls.jsonl beside it, in the form of the stand-ins' call records:
//   {"pid":..,"library":"ferrowin.exe","call":"start",
//    "args":{"argv":[...],"parentPid":..,"workingFolder":".."}}
// It links nothing of the suite, so it runs copied into any program folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/value.h>
#include <json/writer.h>

#include <climits>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  Json::Value record(Json::objectValue);
  record["pid"] = static_cast<Json::Int64>(getpid());
  record["library"] = "ferrowin.exe";
  record["call"] = "start";
  Json::Value args(Json::objectValue);
  args["argv"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < argc; ++i) args["argv"].append(argv[i]);
  args["parentPid"] = static_cast<Json::Int64>(getppid());
  char folder[PATH_MAX];
  args["workingFolder"] = getcwd(folder, sizeof(folder)) ? folder : "";
  record["args"] = args;

  std::string log;
  if (const char* chosen = std::getenv("OUTSIDE_CALL_LOG"); chosen && *chosen) {
    log = chosen;
  } else {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 1;
    std::string path(self, static_cast<size_t>(n));
    std::string logs = path.substr(0, path.rfind('/')) + "/Logs";
    mkdir(logs.c_str(), 0755);
    log = logs + "/outside-calls.jsonl";
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::string line = Json::writeString(builder, record) + "\n";
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written ? 0 : 1;
}
