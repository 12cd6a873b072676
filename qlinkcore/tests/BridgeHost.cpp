// A host of QLinkCore as an MFC client is one: its own main (with the application object and
// no Qt application yet), a frame made by CreateWindowExW that is the main frame and the
// dialogs' workspace, and QLinkCore.dll loaded by file name with every export bound by its
// undecorated name. It starts Qt through initQtApp, publishes the dialog factory and the frame
// in the environment, runs one scenario and then Qt's loop through runQtApp.
//
//   qlinkcore-bridge-host <scenario> [--factory test] [--output <folder for screenshots>]
//
// Everything it sees is printed as JSON lines on standard output: {"step":...,...}, and Qt's
// message output as {"qt":"<text>","type":"debug"|"warning"|"other"}. The exit code is 0
// unless the host itself failed.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "ClassIds.h"
#include "EnvKit.h"
#include "ModuleKit.h"
#include "IQDlgForge.h"
#include "TestDlgForge.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/AppPaths.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qshellkit/QMfcApp.h"

namespace {

// QLinkCore's exports, as MiscKit's QBridgeInterface binds them.
struct CBridge {
  int (*initQtApp)(CWinApp*) = nullptr;
  int (*runQtApp)(CWinApp*) = nullptr;
  void (*setKWAppType)(int) = nullptr;
  void (*setAppFontType)(int) = nullptr;
  void (*setPalette)(bool, int) = nullptr;
  bool (*showQDialog)(int, HWND) = nullptr;
  bool (*hideQDialog)(int, HWND) = nullptr;
  int (*findQDialog)(int, HWND) = nullptr;
  int (*doModelQDialog)(int, HWND) = nullptr;
  bool (*setQDialogParam)(int, HWND, const void*) = nullptr;
};

void Print(const Json::Value& line) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::string text = Json::writeString(builder, line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

Json::Value Step(const char* name) {
  Json::Value line;
  line["step"] = name;
  return line;
}

void DebugOutput(QtMsgType type, const QMessageLogContext&, const QString& text) {
  Json::Value line;
  line["qt"] = text.toStdString();
  line["type"] = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
  Print(line);
}

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& fn) {
  // Through the generic function pointer type, as Windows hosts cast FARPROC.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (!fn) std::fprintf(stderr, "QLinkCore.dll has no %s\n", name);
  return fn != nullptr;
}

bool LoadBridge(CBridge& bridge) {
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
  if (!module) {
    std::fprintf(stderr, "QLinkCore.dll did not load: error %u\n", static_cast<unsigned>(GetLastError()));
    return false;
  }
  return Bind(module, "initQtApp", bridge.initQtApp) & Bind(module, "runQtApp", bridge.runQtApp) &
         Bind(module, "setKWAppType", bridge.setKWAppType) & Bind(module, "setAppFontType", bridge.setAppFontType) &
         Bind(module, "setPalette", bridge.setPalette) & Bind(module, "showQDialog", bridge.showQDialog) &
         Bind(module, "hideQDialog", bridge.hideQDialog) & Bind(module, "findQDialog", bridge.findQDialog) &
         Bind(module, "doModelQDialog", bridge.doModelQDialog) &
         Bind(module, "setQDialogParam", bridge.setQDialogParam);
}

// The application object; its ExitInstance answers 7, or throws when told.
class CHostApp : public CWinApp {
 public:
  CHostApp() : CWinApp(L"qlinkcore-bridge-host") {}
  int exitCalls = 0;
  enum { RETURN, THROW_STD, THROW_OTHER } exitBy = RETURN;

  int ExitInstance() override {
    ++exitCalls;
    if (exitBy == THROW_STD) throw std::runtime_error("exit failed");
    if (exitBy == THROW_OTHER) throw 3.5;
    return 7;
  }
};

// The reference count of a counted object, read without changing it.
long CountOf(IUnknown* object) {
  object->AddRef();
  return static_cast<long>(object->Release());
}

void PostQuitFromTimer(int code) {
  static int s_code;
  s_code = code;
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(s_code);
  });
}

struct CHost {
  CBridge bridge;
  CHostApp app;
  std::string factoryName = "test";
  QString output;
  HWND frame = nullptr;
  IQDlgForge* factory = nullptr;
  bool factoryHeldOnce = false;  // a module's factory comes with one reference of its own
};

// QDlgForge's factory as the environment's loader gets it: GetClassObject of QDlgForge.dll
// with its class id (one reference, which `heldOnce` reports).
IQDlgForge* ModuleFactory(bool& heldOnce) {
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QDlgForge.dll").c_str());
  MODULE_GETCLASSOBJECT getClassObject = nullptr;
  if (!module || !Bind(module, "GetClassObject", getClassObject)) return nullptr;
  void* out = nullptr;
  if (getClassObject(&out, CLSID_QDLGFORGE) != S_OK) return nullptr;
  heldOnce = true;
  return dynamic_cast<IQDlgForge*>(static_cast<IUnknown*>(out));
}

// The factory of a name, at a count of 0 (a module's at 1, see heldOnce); null for a name not
// known.
IQDlgForge* MakeFactory(const std::string& name, bool& heldOnce) {
  if (name == "test") return new CTestDlgForge();
  if (name == "qdlgforge") return ModuleFactory(heldOnce);
  return nullptr;
}

// The dialog of a window handle found through the factory, as a widget; null for none.
QWidget* DialogOf(IQDlgForge* factory, int type, HWND parent) {
  HWND window = factory->findDialogWnd(type, parent);
  return window ? win32::WidgetFromHandle(window) : nullptr;
}

int DialogsAlive() {
  int count = 0;
  for (QWidget* widget : QApplication::allWidgets())
    if (qobject_cast<QDialog*>(widget)) ++count;
  return count;
}

Json::Value DialogCalls(CHost& host) {
  Json::Value results;
  results["show"] = host.bridge.showQDialog(1, host.frame);
  results["hide"] = host.bridge.hideQDialog(1, host.frame);
  results["find"] = host.bridge.findQDialog(1, host.frame);
  results["modal"] = host.bridge.doModelQDialog(1, host.frame);
  int param = 5;
  results["param"] = host.bridge.setQDialogParam(3, host.frame, &param);
  return results;
}

// ---- Scenarios run between the environment's start and runQtApp. ----

void HideThenFind(CHost& host) {
  Json::Value line = Step("hide");
  const int before = DialogsAlive();
  line["result"] = host.bridge.hideQDialog(1, host.frame);
  line["made"] = DialogsAlive() - before;
  QWidget* dialog = DialogOf(host.factory, 1, host.frame);
  line["visible"] = dialog && dialog->isVisible();
  const int handle = host.bridge.findQDialog(1, host.frame);
  line["handle"] = handle;
  line["isWindow"] = IsWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(handle))) != FALSE;
  line["sameDialog"] =
      dialog && win32::WidgetFromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(handle))) == dialog;
  Print(line);
}

void FindUnrequested(CHost& host) {
  Json::Value line = Step("find");
  const int before = DialogsAlive();
  line["result"] = host.bridge.findQDialog(2, host.frame);
  line["made"] = DialogsAlive() - before;
  line["factoryHas"] = host.factory->findDialogWnd(2, host.frame) != nullptr;
  Print(line);
}

void Show(CHost& host) {
  Json::Value line = Step("show");
  line["result"] = host.bridge.showQDialog(1, host.frame);
  line["again"] = host.bridge.showQDialog(1, host.frame);
  const int handle = host.bridge.findQDialog(1, host.frame);
  HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
  line["visible"] = IsWindowVisible(window) != FALSE;
  line["made"] = DialogsAlive();
  QWidget* dialog = win32::WidgetFromHandle(window);
  if (dialog && !host.output.isEmpty()) {
    QApplication::processEvents();
    const QString file = host.output + "/show-dialog-" + QString::fromStdString(host.factoryName) + ".png";
    line["png"] = dialog->grab().save(file) ? file.toStdString() : std::string();
  }
  line["outside"] = host.bridge.showQDialog(9, host.frame);
  line["negative"] = host.bridge.showQDialog(-1, host.frame);
  Print(line);
}

void Modal(CHost& host) {
  Json::Value line = Step("modal");
  line["outside"] = host.bridge.doModelQDialog(9, host.frame);
  // Ends the run from inside it, noting whether the frame took input meanwhile.
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* running = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!running || seen) return;
    seen = true;
    line["frameEnabledDuring"] = IsWindowEnabled(host.frame) != FALSE;
    line["runningIsTheDialog"] = running == DialogOf(host.factory, 1, host.frame);
    running->done(5);
  });
  watch.start(10);
  line["result"] = host.bridge.doModelQDialog(1, host.frame);
  watch.stop();
  line["frameEnabledAfter"] = IsWindowEnabled(host.frame) != FALSE;
  Print(line);
}

void Param(CHost& host) {
  Json::Value line = Step("param");
  int param = 42;
  line["made"] = DialogsAlive();
  line["result"] = host.bridge.setQDialogParam(3, host.frame, &param);
  line["madeAfter"] = DialogsAlive();
  auto* dialog = dynamic_cast<CTestKWDialog*>(DialogOf(host.factory, 3, host.frame));
  if (dialog) line["sawParam"] = dialog->seenParam() == &param;
  line["nullParam"] = host.bridge.setQDialogParam(3, host.frame, nullptr);
  line["plainDialog"] = host.bridge.setQDialogParam(0, host.frame, &param);
  line["outside"] = host.bridge.setQDialogParam(9, host.frame, &param);
  Print(line);
}

// The dialog calls without a usable factory: none, another object in its place, a factory
// that throws, and no environment at all.
void NoFactory(CHost& host) {
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
  Json::Value line = Step("no-factory");
  line["none"] = DialogCalls(host);

  auto* other = new CConfigOperator();
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, other);
  line["other"] = DialogCalls(host);
  line["otherCount"] = static_cast<Json::Int>(CountOf(other));

  auto* throwing = new CTestDlgForge();
  throwing->throwText = "dialog failed";
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, throwing);
  line["throwing"] = DialogCalls(host);
  line["throwingCount"] = static_cast<Json::Int>(CountOf(throwing));
  throwing->throwOther = true;
  line["throwingOther"] = DialogCalls(host);
  line["throwingOtherCount"] = static_cast<Json::Int>(CountOf(throwing));

  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, host.factory);  // back, for the counts
  env = nullptr;
  Print(line);
}

void Palette(CHost& host) {
  Json::Value line = Step("palette");
  host.bridge.setKWAppType(1);
  host.bridge.setAppFontType(2);
  QSharedPointer<CKWPaletteLoad> palette = CKWPaletteLoad::getSharedInstance(KWAPP_PALETTE_FIRST);
  int changes = 0;
  QObject::connect(palette.data(), &CKWPaletteLoad::appSkinDidChanged, [&] { ++changes; });
  line["configPath"] = getConfigPath().toStdString();
  line["fontFamily"] = palette->getCustomFont("common.font")->family().toStdString();
  line["styleBefore"] = static_cast<int>(palette->getCurrentStyle());
  host.bridge.setPalette(false, 3);
  line["styleAfter"] = static_cast<int>(palette->getCurrentStyle());
  line["skinChanges"] = changes;
  line["secondExists"] = CKWPaletteLoad::instanceExists(KWAPP_PALETTE_SECOND);
  Print(line);
}

const std::map<std::string, std::function<void(CHost&)>>& Scenarios() {
  // clang-format off
  static const std::map<std::string, std::function<void(CHost&)>> scenarios{
      {"hide-find", HideThenFind}, {"find-unrequested", FindUnrequested}, {"show", Show}, {"modal", Modal},
      {"param", Param},            {"no-factory", NoFactory},             {"palette", Palette}};
  return scenarios;
}

// ---- Scenarios of the application's start and run. ----

int InitTwice(CHost& host) {
  Json::Value line = Step("init-twice");
  line["first"] = host.bridge.initQtApp(&host.app);
  QCoreApplication* made = QCoreApplication::instance();
  line["second"] = host.bridge.initQtApp(&host.app);
  line["same"] = QCoreApplication::instance() == made;
  line["isMfcApp"] = dynamic_cast<QMfcApp*>(made) != nullptr;
  Print(line);
  delete made;
  return 0;
}

int InitNull(CHost& host) {
  Json::Value line = Step("init-null");
  static int argc = 1;
  static char name[] = "qlinkcore-bridge-host";
  static char* argv[] = {name, nullptr};
  auto* plain = new QApplication(argc, argv);
  line["null"] = host.bridge.initQtApp(nullptr);
  line["withApp"] = host.bridge.initQtApp(&host.app);
  line["same"] = QCoreApplication::instance() == plain;
  line["isMfcApp"] = dynamic_cast<QMfcApp*>(QCoreApplication::instance()) != nullptr;
  Print(line);
  delete plain;
  return 0;
}

int Run(CHost& host, int quitCode) {
  host.bridge.initQtApp(&host.app);
  PostQuitFromTimer(quitCode);
  Json::Value line = Step("run");
  line["result"] = host.bridge.runQtApp(&host.app);
  line["exitCalls"] = host.app.exitCalls;
  Print(line);
  delete QCoreApplication::instance();
  return 0;
}

// The dialog calls before any environment exists.
int NoEnvironment(CHost& host) {
  if (host.bridge.initQtApp(&host.app) != 0) return 2;
  host.frame = CreateWindowExW(0, L"#32770", L"bridge host frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 640,
                               480, nullptr, nullptr, nullptr, nullptr);
  Json::Value line = Step("no-environment");
  line["environment"] = static_cast<bool>(CGlobalEnv::GetGlobalEnv());
  line["calls"] = DialogCalls(host);
  Print(line);
  DestroyWindow(host.frame);
  delete QCoreApplication::instance();
  return 0;
}

int RunNull(CHost& host) {
  Json::Value line = Step("run-null");
  line["result"] = host.bridge.runQtApp(nullptr);
  Print(line);
  return 0;
}

// The dialog and palette scenarios: environment, frame and factory around the scenario, the
// counts before and after it, then Qt's loop until a quit message.
int WithEnvironment(CHost& host, const std::function<void(CHost&)>& scenario) {
  if (host.bridge.initQtApp(&host.app) != 0) return 2;
  host.frame = CreateWindowExW(0, L"#32770", L"bridge host frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 640,
                               480, nullptr, nullptr, nullptr, nullptr);
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  host.factory = MakeFactory(host.factoryName, host.factoryHeldOnce);
  if (!env || !host.factory || !host.frame) return 2;
  host.factory->AddRef();  // the host's own, so that the factory outlives a scenario taking it out
  env->m_hMainFrameWnd = host.frame;
  env->m_hWorkspaceHostWnd = host.frame;
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, host.factory);

  Json::Value counts = Step("counts");
  counts["envBefore"] = static_cast<Json::Int>(CountOf(env));
  counts["factoryBefore"] = static_cast<Json::Int>(CountOf(host.factory));
  const int addRefs = CTestDlgForge::s_addRefs, releases = CTestDlgForge::s_releases;
  scenario(host);
  counts["envAfter"] = static_cast<Json::Int>(CountOf(env));
  counts["factoryAfter"] = static_cast<Json::Int>(CountOf(host.factory));
  counts["addRefs"] = CTestDlgForge::s_addRefs - addRefs;
  counts["releases"] = CTestDlgForge::s_releases - releases;
  Print(counts);

  PostQuitFromTimer(0);
  Json::Value run = Step("run");
  run["result"] = host.bridge.runQtApp(&host.app);
  Print(run);

  env = nullptr;
  CGlobalEnv::UninitGlobalEnv();
  if (host.factoryHeldOnce) host.factory->Release();
  host.factory->Release();  // the factory ends, and its hosts and dialogs with it
  DestroyWindow(host.frame);
  delete QCoreApplication::instance();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <scenario> [--factory name] [--output folder]\n", argv[0]);
    return 2;
  }
  // clang-format on
  qInstallMessageHandler(DebugOutput);
  CHost host;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--factory") == 0) host.factoryName = argv[i + 1];
    if (std::strcmp(argv[i], "--output") == 0) host.output = QString::fromLocal8Bit(argv[i + 1]);
  }
  if (!host.output.isEmpty()) QDir().mkpath(host.output);
  if (!LoadBridge(host.bridge)) return 2;

  const std::string scenario = argv[1];
  if (scenario == "init-twice") return InitTwice(host);
  if (scenario == "init-null") return InitNull(host);
  if (scenario == "run-quit-0") return Run(host, 0);
  if (scenario == "run-quit-3") return Run(host, 3);
  if (scenario == "run-throw-std") {
    host.app.exitBy = CHostApp::THROW_STD;
    return Run(host, 0);
  }
  if (scenario == "run-throw-other") {
    host.app.exitBy = CHostApp::THROW_OTHER;
    return Run(host, 0);
  }
  if (scenario == "run-null") return RunNull(host);
  if (scenario == "no-environment") return NoEnvironment(host);
  auto found = Scenarios().find(scenario);
  if (found == Scenarios().end()) {
    std::fprintf(stderr, "no scenario %s\n", scenario.c_str());
    return 2;
  }
  return WithEnvironment(host, found->second);
}
