// Shared by the widget, dialog and hosting tests (and other Qt test programs). Each test that touches the Qt
// application runs in a copy of this program inside a temporary installation of its own (a fresh process, whose folder
// is APP for the palette and the stylesheets): the test's body starts with QSHELLKIT_UI_IN_INSTALLATION(files), which
// in the test process runs the copy for just this test and returns, and in the copy goes on.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace shellui {

// True inside the copy that runs one test in its installation.
bool InInstallation();
// Runs the current test in a copy of this program in a new installation holding `files`
// (path relative to APP, "/" separated, to content); the test fails when the copy does.
void RunInInstallation(const std::map<std::string, std::string>& files = {});

// A Qt application with a fixed font for stable pixels, deleted at the end of the scope.
class CApplication {
 public:
  CApplication();
  ~CApplication();

 private:
  std::unique_ptr<QApplication> m_app;
};

// Runs the event loop until `done` holds or `seconds` have passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int seconds = 30);
// A host frame made by CreateWindowExW, shown, at (x, y) with the size given.
HWND MakeFrame(const wchar_t* title, int x = 50, int y = 60, int width = 400, int height = 300);
// build/tests/<name>, made when missing.
QString OutputFolder(const QString& name = "qshellkit-output");

// QLinkCore.dll as the outside bridge binds it: by file name and undecorated export names.
struct CBridge {
  CBridge();
  void (*broadcastMsg)(int type, int value) = nullptr;
  bool (*isExistRequest)(unsigned int requestId) = nullptr;
};

}  // namespace shellui

#define QSHELLKIT_UI_IN_INSTALLATION(...)      \
  if (!::shellui::InInstallation()) {          \
    ::shellui::RunInInstallation(__VA_ARGS__); \
    return;                                    \
  }
