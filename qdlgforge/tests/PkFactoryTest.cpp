// QDlgForge's module entries and dialog factory as a host reaches them: the library loaded by
// name at run time, GetClassObject bound by its plain name, the factory used only through
// IQDlgForge. Each test runs in a copy of this program inside an installation of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstring>

#include "ClassIds.h"
#include "CPackager.h"
#include "EnvKit.h"
#include "IQDlgForge.h"
#include "ModuleKit.h"
#include "PkInstalledSkin.h"
#include "StockDefine.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ui/TestWindows.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QBaseWidget.h"

namespace {

struct CModule {
  template <class Fn>
  static Fn Bind(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name))) : nullptr;
  }
  CModule() {
    HMODULE library = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QDlgForge.dll").c_str());
    EXPECT_TRUE(library);
    getClassObject = Bind<MODULE_GETCLASSOBJECT>(library, "GetClassObject");
    init = Bind<MODULE_INIT>(library, "Init");
    release = Bind<MODULE_RELEASE>(library, "Release");
  }
  MODULE_GETCLASSOBJECT getClassObject = nullptr;
  MODULE_INIT init = nullptr;
  MODULE_RELEASE release = nullptr;
};

long CountOf(IUnknown* object) {
  object->AddRef();
  return static_cast<long>(object->Release());
}

int HostWidgets() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QBaseWidget*>(widget)) ++count;
  return count;
}

// A stock packager that notes its end.
struct CCountedPackager : CPackager<_STOCK_DEFINE> {
  ~CCountedPackager() override { ++s_deleted; }
  static int s_deleted;
};
int CCountedPackager::s_deleted = 0;

TEST(PkFactoryModule, GetClassObjectRefusesBadCallsAndMakesAnIndependentFactoryEachTime) {
  CModule module;
  ASSERT_TRUE(module.getClassObject && module.init && module.release);
  EXPECT_EQ(module.init(), S_OK);
  EXPECT_EQ(module.release(), S_OK);

  EXPECT_EQ(module.getClassObject(nullptr, CLSID_QDLGFORGE), E_FAIL);
  int other = 0;
  void* taken = &other;
  EXPECT_EQ(module.getClassObject(&taken, CLSID_QDLGFORGE), E_FAIL);
  EXPECT_EQ(taken, &other);
  void* out = nullptr;
  struct {
    const char* what;
    const wchar_t* id;
  } const refused[] = {
      {"null", nullptr},
      {"lower case", L"{1acfff15-5830-41c5-835b-b3140c239e49}"},
      {"without braces", L"1ACFFF15-5830-41C5-835B-B3140C239E49"},
      {"another module's", CLSID_ENVKIT_ROOT},
      {"a longer text", L"{1ACFFF15-5830-41C5-835B-B3140C239E49}x"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(module.getClassObject(&out, row.id), E_FAIL);
    EXPECT_EQ(out, nullptr);
  }

  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(module.getClassObject(&first, CLSID_QDLGFORGE), S_OK);
  ASSERT_EQ(module.getClassObject(&second, CLSID_QDLGFORGE), S_OK);
  EXPECT_NE(first, second);
  auto* a = dynamic_cast<IQDlgForge*>(static_cast<IUnknown*>(first));
  auto* b = dynamic_cast<IQDlgForge*>(static_cast<IUnknown*>(second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(CountOf(a), 1);
  EXPECT_EQ(CountOf(b), 1);
  a->Release();
  b->Release();
}

// A factory from the module in an environment whose main frame is a window of the layer.
class PkFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::InProgramCopy()) return;
    m_app = std::make_unique<testsupport::CQtApplication>();
    m_env = CGlobalEnv::InitGlobalEnv();
    ASSERT_TRUE(m_env);
    m_frame = testsupport::MakeFrame(L"main frame");
    m_env->m_hMainFrameWnd = m_frame;
    void* out = nullptr;
    ASSERT_EQ(m_module.getClassObject(&out, CLSID_QDLGFORGE), S_OK);
    m_factory = dynamic_cast<IQDlgForge*>(static_cast<IUnknown*>(out));
    ASSERT_TRUE(m_factory);
  }
  void TearDown() override {
    if (m_factory) m_factory->Release();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
    if (m_frame) DestroyWindow(m_frame);
  }

  std::unique_ptr<testsupport::CQtApplication> m_app;
  CModule m_module;
  CComPtr<CGlobalEnv> m_env;
  HWND m_frame = nullptr;
  IQDlgForge* m_factory = nullptr;
};

TEST_F(PkFactory, OneDialogPerParentAndTypeMarkedForTheFrameAndNonModal) {
  TESTSUPPORT_IN_PROGRAM_COPY(PkInstalledSkin());
  QWidget first, second;
  EXPECT_EQ(m_factory->findDialog(0, &first), nullptr);
  QDialog* dialog = m_factory->getDialog(0, &first);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(m_factory->getDialog(0, &first), dialog);
  EXPECT_EQ(m_factory->findDialog(0, &first), dialog);
  EXPECT_EQ(dialog->parentWidget(), &first);
  EXPECT_EQ(dialog->objectName(), "QDlgTest");
  EXPECT_EQ(dialog->size(), QSize(400, 300));
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(GetPropW(win32::WindowHandleOf(dialog), L"DoModalLessWndEnableFlag"), reinterpret_cast<HANDLE>(1));

  QDialog* other = m_factory->getDialog(0, &second);
  QDialog* pk = m_factory->getDialog(1, &first);
  ASSERT_TRUE(other && pk);
  EXPECT_NE(other, dialog);
  EXPECT_NE(pk, dialog);
  EXPECT_EQ(pk->objectName(), "CStocksPKDlg");
  EXPECT_EQ(GetPropW(win32::WindowHandleOf(pk), L"DoModalLessWndEnableFlag"), reinterpret_cast<HANDLE>(1));

  // Outside the table or without a parent: nothing made, nothing cached.
  for (int type : {7, -1, 4}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(m_factory->getDialog(type, &first), nullptr);
    EXPECT_EQ(m_factory->findDialog(type, &first), nullptr);
    EXPECT_EQ(m_factory->getDialogByHwnd(type, m_frame), nullptr);
    EXPECT_FALSE(m_factory->setDialogParam(type, &first, &first));
    EXPECT_EQ(m_factory->findDialogWnd(type, m_frame), nullptr);
  }
  EXPECT_EQ(m_factory->getDialog(0, nullptr), nullptr);
  EXPECT_FALSE(m_factory->setDialogParam(0, nullptr, &first));

  // Type 0 takes no parameter; type 1 takes a stock packager and releases it, a packager left
  // at 0 by its maker is gone after the call; another class is refused.
  EXPECT_FALSE(m_factory->setDialogParam(0, &first, &first));
  auto* packager = new CCountedPackager();
  std::memcpy(packager->m_data.code, "600000", 6);
  packager->m_data.market = 1;
  const int deleted = CCountedPackager::s_deleted;
  EXPECT_TRUE(m_factory->setDialogParam(1, &first, static_cast<IUnknown*>(packager)));
  EXPECT_EQ(CCountedPackager::s_deleted, deleted + 1);
  CComPtr<CPackager<int>> wrong(new CPackager<int>());
  EXPECT_FALSE(m_factory->setDialogParam(1, &first, static_cast<IUnknown*>(wrong.p)));
  EXPECT_EQ(CountOf(wrong), 1);
  EXPECT_FALSE(m_factory->setDialogParam(1, &first, nullptr));
}

TEST_F(PkFactory, NativeParentsShareOneHostAndHandle0IsTheMainFrame) {
  TESTSUPPORT_IN_PROGRAM_COPY(PkInstalledSkin());
  const int hosts = HostWidgets();
  QDialog* dialog = m_factory->getDialogByHwnd(0, nullptr);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(m_factory->getDialogByHwnd(0, m_frame), dialog);
  EXPECT_EQ(HostWidgets(), hosts + 1);
  EXPECT_EQ(m_factory->findDialogWnd(0, m_frame), win32::WindowHandleOf(dialog));
  EXPECT_EQ(m_factory->findDialogWnd(0, nullptr), win32::WindowHandleOf(dialog));

  // A window never seen: a host made for it (centred over it), no dialog.
  HWND unseen = testsupport::MakeFrame(L"other frame", 300, 200, 200, 150);
  const int dialogs = QApplication::topLevelWidgets().size();
  EXPECT_EQ(m_factory->findDialogWnd(0, unseen), nullptr);
  EXPECT_EQ(HostWidgets(), hosts + 2);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), dialogs + 1);  // the host only

  // A parameter for a type never asked for makes the dialog first.
  EXPECT_FALSE(m_factory->setDialogParamByHwnd(0, unseen, &dialogs));  // made, but takes none
  EXPECT_NE(m_factory->findDialogWnd(0, unseen), nullptr);
  DestroyWindow(unseen);
}

TEST_F(PkFactory, ADestroyedParentsEntryGoesAndTheLastReleaseEndsEveryHostedDialog) {
  TESTSUPPORT_IN_PROGRAM_COPY(PkInstalledSkin());
  auto* parent = new QWidget();
  QPointer<QDialog> owned = m_factory->getDialog(0, parent);
  ASSERT_TRUE(owned);
  QWidget* const gone = parent;
  delete parent;  // its dialog with it
  EXPECT_TRUE(owned.isNull());
  EXPECT_EQ(m_factory->findDialog(0, gone), nullptr);  // no dangling dialog for a new widget there

  // A dialog deleted before its parent is not handed out either.
  QWidget keeper;
  QDialog* first = m_factory->getDialog(0, &keeper);
  delete first;
  EXPECT_EQ(m_factory->findDialog(0, &keeper), nullptr);
  QPointer<QDialog> ownOne = m_factory->getDialog(0, &keeper);
  EXPECT_TRUE(ownOne);

  QPointer<QDialog> hosted0 = m_factory->getDialogByHwnd(0, m_frame);
  QPointer<QDialog> hosted1 = m_factory->getDialogByHwnd(1, m_frame);
  ASSERT_TRUE(hosted0 && hosted1);
  m_factory->AddRef();
  m_factory->Release();
  EXPECT_TRUE(hosted0 && hosted1);  // one reference still held
  m_factory->Release();
  m_factory = nullptr;
  EXPECT_TRUE(hosted0.isNull());
  EXPECT_TRUE(hosted1.isNull());
  EXPECT_TRUE(ownOne);  // a caller's own widget keeps its dialog
  EXPECT_EQ(HostWidgets(), 0);
}

}  // namespace
