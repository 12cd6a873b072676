// A stand-in quotes client for the data reset tests and the demo. Like the real client it
// keeps one instance through ClientInstanceMutex (named by /root/app/object_name of its
// config\app_cfg.xml) and works with files in its "data" folder, one of which it keeps
// open. It records what happened in "client-events.log" beside itself, one line each:
// "started <pid>", or "refused <pid>" when another instance holds the mutex.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>
#include <string>

#include "platform/win32.h"

namespace {

std::string Folder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return win32::WideToUtf8(path);
}

void Record(const std::string& folder, const char* event) {
  std::string line = std::string(event) + " " + std::to_string(getpid()) + "\n";
  int fd = open((folder + "/client-events.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line.data(), line.size()) < 0) {
  }
  close(fd);
}

}  // namespace

int main() {
  const std::string folder = Folder();
  pugi::xml_document doc;
  doc.load_file((folder + "/config/app_cfg.xml").c_str());
  std::wstring name = win32::Utf8ToWide(doc.child("root").child("app").child("object_name").text().get());
  if (!name.empty()) {
    HANDLE instance = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!instance || GetLastError() == ERROR_ALREADY_EXISTS) {
      Record(folder, "refused");
      return 1;
    }
  }
  mkdir((folder + "/data").c_str(), 0755);
  int data = open((folder + "/data/quotes.dat").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (data < 0) return 2;
  Record(folder, "started");
  for (;;) pause();
}
