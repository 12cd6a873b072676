// A program that sets up the crash reporter as a shell does (attached files, both handlers,
// the filter, the action), says "ready" and waits to be crashed. Its handlers note in
// sequence.txt how many reports existed when they ran; the pre-error handler writes
// finfo.txt, as the shells' repair check does, before the report copies it.
//   crashreport_host save|send|hang|abort|fault|overflow
// ("overflow": a thread of its own recurses until its stack runs out).
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CrashReporter.h"
#include "platform/win32.h"
#include "testsupport/StackOverflow.h"

namespace {

std::string s_mode;
std::string s_folder;   // the program folder
std::string s_reports;  // where reports appear

void Append(const std::string& file, const std::string& text) {
  int fd = open((s_folder + "/" + file).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

int CountReports() {
  int count = 0;
  DIR* dir = opendir(s_reports.c_str());
  if (!dir) return 0;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    std::string report = s_reports + "/" + entry->d_name + "/report.txt";
    if (entry->d_name[0] != '.' && stat(report.c_str(), &st) == 0) ++count;
  }
  closedir(dir);
  return count;
}

void PreCrashHandler(INT_PTR param) {
  Append("sequence.txt", "pre reports=" + std::to_string(CountReports()) + " param=" + std::to_string(param) + "\n");
  Append("finfo.txt", "written by the pre-error handler\n");
  if (s_mode == "hang")
    for (;;) pause();
}

void PostCrashHandler(INT_PTR param) {
  Append("sequence.txt", "post reports=" + std::to_string(CountReports()) + " param=" + std::to_string(param) + "\n");
}

std::wstring Wide(const std::string& path) { return win32::Utf8ToWide(path); }

}  // namespace

int main(int argc, char** argv) {
  s_mode = argc > 1 ? argv[1] : "";
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::wstring program(MAX_PATH, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  s_folder = win32::WideToUtf8(program.substr(0, program.find_last_of(L'/')));
  s_reports = s_folder + (s_mode == "save" ? "/crash" : "/crash/pending");

  BT_SetAppName(L"青川终端");
  BT_SetFlags(7);
  BT_SetSupportURL(L"http://www.example.com/");
  for (const char* name :
       {"Logs\\Runtime.log", "Logs\\secret-link.log", "Logs", "finfo.txt", "config\\UserOwnerId.ini"})
    BT_AddLogFile((Wide(s_folder) + L"\\" + Wide(name)).c_str());
  BT_SetPreErrHandler(PreCrashHandler, 11);
  BT_SetPostErrHandler(PostCrashHandler, 22);
  BT_InstallSehFilter();
  if (s_mode == "save") {
    BT_SetReportFilePath((Wide(s_folder) + L"\\crash").c_str());
    BT_SetActivityType(CRASH_ACTIVITY_SAVE);
  } else {
    BT_SetSupportServer(L"http://reports.example.com:1080/BugTrap/RequestHandler.aspx", 9999);
    BT_SetActivityType(CRASH_ACTIVITY_SEND);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  if (s_mode == "abort") std::abort();
  if (s_mode == "fault") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (s_mode == "overflow") testsupport::OverflowTheStackOnAThread();
  for (;;) pause();
}
