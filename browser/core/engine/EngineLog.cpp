#include "EngineLog.h"

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kwengine {
namespace {

struct LogState {
  std::mutex lock;
  bool active = false;
  std::wstring file;
  int severity = 3;
  QtMessageHandler previous = nullptr;
  bool chained = false;
};

// For the life of the process: Qt may hand messages over during its exit.
LogState& State() {
  static auto* s_state = new LogState;
  return *s_state;
}

// The engine's severity of a Qt message type.
int SeverityOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return 1;
    case QtInfoMsg: return 2;
    case QtWarningMsg: return 3;
    case QtCriticalMsg: return 4;
    case QtFatalMsg: return 5;
  }
  return 3;
}

const char* SeverityName(int severity) {
  static const char* const kNames[] = {"VERBOSE", "VERBOSE", "INFO", "WARNING", "ERROR", "FATAL"};
  return severity >= 0 && severity <= 5 ? kNames[severity] : "INFO";
}

// Creates the folder that will hold `file`, and the folders above it.
void MakeFolderOf(const std::wstring& file) {
  QString native = QString::fromStdString(win32::ToNativePath(std::wstring_view(file)));
  QDir().mkpath(native.left(native.lastIndexOf('/')));
}

void Append(const std::wstring& file, int severity, const QMessageLogContext& context, const QString& text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%m%d/%H%M%S", &local);
  const char* category = context.category && *context.category ? context.category : "default";
  char head[96];
  std::snprintf(head, sizeof(head), "[%s.%03d:%s:", stamp, static_cast<int>(now.tv_usec / 1000),
                SeverityName(severity));
  QByteArray line = QByteArray(head) + category + "] " + text.toUtf8() + '\n';
  FILE* out = _wfopen(file.c_str(), L"ab");
  if (!out) return;  // an engine log that cannot be written is dropped
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
  std::fclose(out);
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  QtMessageHandler previous = nullptr;
  {
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    previous = state.previous;
    int severity = SeverityOf(type);
    if (state.active && severity >= (state.severity > 0 ? state.severity : 2))
      Append(state.file, severity, context, text);
  }
  if (previous) {
    previous(type, context, text);
  } else {
    // Qt's own default: the text on standard error.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

}  // namespace

void StartEngineLog(const std::wstring& logFile, int severity) {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.file = logFile;
  state.severity = severity;
  state.active = !logFile.empty();
  if (state.active) MakeFolderOf(logFile);
  if (state.chained) return;
  // Under the lock: a message of another thread waits until the handler before is known.
  state.previous = qInstallMessageHandler(Handler);
  state.chained = true;
}

void StopEngineLog() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.active = false;
}

}  // namespace kwengine
