/*
 * Starts Qt WebEngine in this process. Initialize checks the Qt application, puts the switches
 * into Chromium's flag variable and starts the engine log. It then makes the profile's folders and
 * the one profile that Profile returns until Shutdown deletes it. s_profile is null exactly while
 * the engine is not running, so Initialize refuses while it is set.
 */
#include "EngineRuntime.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QWebEngineProfile>

#include <unistd.h>

#include "EngineLog.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace kwengine {
namespace {

// The profile's name: one named disk profile holds every page's cookies, cache and storage.
constexpr char kProfileName[] = "KWWeb";

QWebEngineProfile* s_profile = nullptr;
// Stays true after Shutdown, so a later Initialize leaves the environment variable as the first
// start set it.
bool s_flagsGiven = false;

QString NativePath(const std::wstring& path) {
  return QString::fromStdString(win32::ToNativePath(std::wstring_view(path)));
}

bool Fail(std::wstring* failure, const wchar_t* reason) {
  if (failure) *failure = reason;
  return false;
}

// Chromium reads QTWEBENGINE_CHROMIUM_FLAGS when the engine first starts in the process;
// flags already there (a developer's or a test's) stay in front of ours.
void GiveChromiumFlags(const QByteArray& flags) {
  if (s_flagsGiven) return;
  s_flagsGiven = true;
  QByteArray all = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
  // The space is added only when both sides have text; "--a" before "--b" gives "--a --b", and an
  // empty side leaves no stray space.
  if (!all.isEmpty() && !flags.isEmpty()) all += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", all + flags);
}

}  // namespace

int ExecuteProcess(const MainArgs&) { return -1; }

void EnableHighDPISupport() {}

QByteArray ChromiumFlagsFor(const CEngineCommandLine& switches, const EngineSettings& settings) {
  QList<QByteArray> flags;
  for (const auto& [name, value] : switches.GetSwitches()) {
    // This switch is dropped and never reaches Chromium.
    if (name == L"ignore-certificate-errors") continue;
    QByteArray flag = "--" + QString::fromStdWString(name).toUtf8();
    // An empty value gives a bare flag: ("disable-gpu", "") becomes "--disable-gpu", and
    // ("proxy-server", "p:1") becomes "--proxy-server=p:1".
    if (!value.empty()) flag += "=" + QString::fromStdWString(value).toUtf8();
    flags << flag;
  }
  if (!settings.locale.empty()) flags << "--lang=" + QString::fromStdWString(settings.locale).toUtf8();
  if (settings.no_sandbox) flags << "--no-sandbox";
  return flags.join(' ');
}

bool Initialize(const MainArgs&, const EngineSettings& settings, const CEngineCommandLine& switches,
                std::wstring* failure) {
  if (s_profile) return Fail(failure, L"the engine has already started");
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return Fail(failure, L"there is no Qt application (QApplication)");
  if (QThread::currentThread() != app->thread()) return Fail(failure, L"not called on the Qt GUI thread");
  // Qt WebEngine renders through OpenGL contexts shared with the application's; the
  // attribute must be set before the application is made (AfxEnsureQtApplication does).
  if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
    return Fail(failure, L"the Qt application was made without Qt::AA_ShareOpenGLContexts");

  // The flags must be in the environment before the profile below first starts the engine.
  GiveChromiumFlags(ChromiumFlagsFor(switches, settings));
  StartEngineLog(settings.log_file, settings.log_severity);
  const QString storage = NativePath(settings.user_data_path), cache = NativePath(settings.cache_path);
  if (!QDir().mkpath(storage) || !QDir().mkpath(cache)) {
    // Stops the log started just above. s_profile stays null, so a later call may try again, but
    // with the flags already given.
    StopEngineLog();
    return Fail(failure, L"the profile's folders cannot be made");
  }
  s_profile = new QWebEngineProfile(QString::fromLatin1(kProfileName));
  s_profile->setPersistentStoragePath(storage);
  s_profile->setCachePath(cache);
  s_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  s_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  s_profile->setHttpAcceptLanguage(QString::fromStdWString(settings.accept_language_list));
  return true;
}

void Shutdown() {
  // Returns when the engine is not running, so a second call does nothing.
  if (!s_profile) return;
  delete s_profile;
  s_profile = nullptr;
  StopEngineLog();
}

void DoMessageLoopWork() {
  // Without an application there is no event loop, so the pass is skipped.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QWebEngineProfile* Profile() { return s_profile; }

}  // namespace kwengine
