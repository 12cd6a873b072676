// ElementKit as the stock comparison uses it: the business log keeps outside text literal,
// the tip is a scripted message box, the comparison dialog's visibility, the notified-window
// manager, and the texts of stocks by the centre's one A-share rule and the report requests'
// escaping rule.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EnvKit.h"
#include "datahub/DataHub.h"
#include "datahub/DataHubControl.h"
#include "elementkit/ElementKit.h"
#include "platform/win32.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"
#include "text/UrlEscape.h"

// The comparison dialog as ElementKit recognises it: by its class name.
class CStocksPKDlg : public QDialog {
  Q_OBJECT
};

// A subclass shows that detection goes by inherits(), not by the exact class name.
class CDerivedPKDlg : public CStocksPKDlg {
  Q_OBJECT
};

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// The business log's lines that hold `marker`.
std::vector<std::string> BusLogLines(const std::string& marker) {
  std::vector<std::string> found;
  // The test expects the business log in the Logs folder under the test binaries' directory.
  std::istringstream lines(testsupport::ReadFile(std::string(SUITE_TEST_BIN_DIR) + "/Logs/BusCommon.log"));
  for (std::string line; std::getline(lines, line);)
    if (line.find(marker) != std::string::npos) found.push_back(line);
  return found;
}

TEST(ElementKitBusLog, OnlyTheFormatIsAFormatAndEachCallIsOneLine) {
  // The process id and time make lines from earlier runs, left in the same log, impossible to
  // match.
  const std::wstring marker = L"m" + std::to_wstring(getpid()) + L"-" + std::to_wstring(std::time(nullptr));
  // The URL argument holds %3d, %s, %d and %n. As an argument to %s it must come out verbatim, and
  // "n=42" shows that the next argument was still read in order.
  WriteBusCommonLog(L"[CStockPKDataManager][requestStockPKNormalData]", L"request strUrl=%s, n=%d %s",
                    L"http://h/get?filter=(SECUCODE%3d%22600000.SH%22)&x=%s%d%n", 42, marker.c_str());
  // The lead holds conversions but is not a format. The format's newline and tab must come out
  // escaped.
  WriteBusCommonLog(L"[Lead%s%d]", L"two\nlines\t%s", (L"青川银行 " + marker).c_str());
  const std::vector<std::string> lines = BusLogLines(win32::WideToUtf8(marker));
  ASSERT_EQ(lines.size(), 2u);
  // "<date> <time> <lead> <text>"
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} ")
                  .match(QString::fromStdString(lines[0]))
                  .hasMatch())
      << lines[0];
  EXPECT_NE(lines[0].find(" [CStockPKDataManager][requestStockPKNormalData] request "
                          "strUrl=http://h/get?filter=(SECUCODE%3d%22600000.SH%22)&x=%s%d%n, n=42 " +
                          win32::WideToUtf8(marker)),
            std::string::npos)
      << lines[0];
  // The newline and tab appear as \n and \t, so the second call is still one line.
  EXPECT_NE(lines[1].find(" [Lead%s%d] two\\nlines\\t青川银行 "), std::string::npos) << lines[1];
}

TEST(ElementKitTip, IsAModalBoxWithTheTextTitleAndIcon) {
  testsupport::CTempFolder folder;
  // The script answers IDOK. The scoped variables hold only inside the block, so the box is
  // scripted and transcribed during this call alone.
  folder.Write("script.txt", "IDOK\n");
  int answer = 0;
  {
    const testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", folder.Native("script.txt"));
    const testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", folder.Native("transcript.jsonl"));
    answer = DoModalCustomTipDlg(CStringW(L"当前PK历史已达上限，请删除一些后再保存。"), CStringW(L"提示"), nullptr,
                                 KW_CUSTOM_TIP_ICON_WARNING);
  }
  EXPECT_EQ(answer, IDOK);
  const std::string transcript = folder.Read("transcript.jsonl");
  EXPECT_NE(transcript.find("\"caption\":\"提示\""), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\"text\":\"当前PK历史已达上限，请删除一些后再保存。\""), std::string::npos) << transcript;
  // The warning icon maps to MB_OK | MB_ICONWARNING.
  EXPECT_NE(transcript.find("\"type\":" + std::to_string(MB_OK | MB_ICONWARNING)), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\"answer\":\"IDOK\""), std::string::npos) << transcript;
}

TEST(ElementKitDialogShowing, FollowsTheVisibilityOfTopLevelComparisonDialogs) {
  EXPECT_FALSE(StockPKDialogShowing());
  QDialog other;
  other.show();
  CStocksPKDlg dialog;
  // A visible dialog of another class and a comparison dialog not yet shown count for nothing.
  EXPECT_FALSE(StockPKDialogShowing());
  dialog.show();
  EXPECT_TRUE(StockPKDialogShowing());
  dialog.hide();
  EXPECT_FALSE(StockPKDialogShowing());
  // A derived dialog counts; one placed inside another window is no dialog that shows.
  CDerivedPKDlg derived;
  derived.show();
  EXPECT_TRUE(StockPKDialogShowing());
  derived.hide();
  // This dialog is never deleted here; its parent, other, owns it and deletes it with itself.
  auto* inside = new CStocksPKDlg();
  // As a child widget it is not top level, so topLevelWidgets() leaves it out although it is
  // visible.
  inside->setParent(&other, Qt::Widget);
  inside->show();
  EXPECT_TRUE(inside->isVisible());
  EXPECT_FALSE(StockPKDialogShowing());
}

// Each call appends the id to the shared order, runs the optional hook and answers the fixed saved
// flag.
class CNotified : public IWndNeedToBeNotified {
 public:
  CNotified(std::vector<int>& order, int id, bool saved) : m_order(order), m_id(id), m_saved(saved) {}
  bool NotifyToSaveData() override {
    m_order.push_back(m_id);
    if (onNotify) onNotify();
    return m_saved;
  }
  void NotifyToRefresh() override {}
  void NotifyStateChanged(int, int) override {}
  std::function<void()> onNotify;

 private:
  std::vector<int>& m_order;
  int m_id;
  bool m_saved;
};

TEST(ElementKitNotifiedWindows, KindZeroReachesTheRegisteredWhenTheApplicationQuits) {
  CWndToBeNotifiedInterfaceMgr* manager = CWndToBeNotifiedInterfaceMgr::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(CWndToBeNotifiedInterfaceMgr::GetInstance(), manager);
  std::vector<int> order;
  CNotified first(order, 1, true), second(order, 2, false), third(order, 3, true);
  EXPECT_TRUE(manager->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &first));
  // A duplicate registration and a null object are both refused.
  EXPECT_FALSE(manager->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &first));
  EXPECT_FALSE(manager->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, nullptr));
  EXPECT_TRUE(manager->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &second));
  EXPECT_TRUE(manager->SetToBoNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &third));
  // The first removes the third while it is notified: the third is not reached.
  first.onNotify = [&] { manager->RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &third); };
  // Only first both is reached and answers true. second is reached but answers false, and third,
  // removed by first's hook, is skipped, so the count is 1.
  EXPECT_EQ(manager->NotifyAll(NEED_TO_BE_NOTIFIED_APP_QUIT), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  // The application's end delivers kind 0.
  first.onNotify = nullptr;
  order.clear();
  // The quit is queued so that exec() runs and emits aboutToQuit. third is still removed, so the
  // order is again {1, 2}.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  EXPECT_TRUE(manager->RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &first));
  // A second removal finds nothing and answers false.
  EXPECT_FALSE(manager->RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &first));
  EXPECT_TRUE(manager->IsRegistered(NEED_TO_BE_NOTIFIED_APP_QUIT, &second));
  // The manager is one per process, so the test removes what it registered before later tests use
  // it.
  manager->RemoveNotifiedWndDelegate(NEED_TO_BE_NOTIFIED_APP_QUIT, &second);
}

// The stock texts over a centre of DataHub with the sample stocks.
class ElementKitStockTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_install.Native("config/datahub"));
    // "60000" is listed as a_share, yet the cases expect it not to count: the answer comes from
    // the centre's rule on the code, not from the listed kind.
    m_install.Write("config/datahub/stocks.json",
                    R"({"stocks": [
      {"code": "600000", "market": 1, "name": "青川银行", "kind": "a_share"},
      {"code": "000001", "market": 0, "name": "南岸银行", "kind": "a_share"},
      {"code": "830799", "market": 0, "name": "北辰科技", "kind": "bj_a_share"},
      {"code": "510300", "market": 1, "name": "沪深三百ETF", "kind": "fund"},
      {"code": "02618", "market": 5, "name": "港岛物流", "kind": "hk"},
      {"code": "BK0475", "market": 90, "name": "银行", "kind": "board"},
      {"code": "60000", "market": 1, "name": "五位", "kind": "a_share"}]})");
    m_env = CGlobalEnv::InitGlobalEnv().p;
    m_centre = CDataHubControl::CreateDataMgr(win32::Utf8ToWide(m_install.Native()));
    // The centre becomes the global environment's data manager; TearDown clears it before
    // releasing, in reverse order.
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
  }
  void TearDown() override {
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_centre.Release();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  testsupport::CTempFolder m_install;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
};

TEST_F(ElementKitStockTexts, ASharesSuffixesAndNamesFollowTheCentre) {
  struct Case {
    const wchar_t* code;
    int market;
    bool aShare;
    const wchar_t* suffix;
    const wchar_t* name;
  };
  // clang-format off
  const Case cases[] = {
      {L"600000", 1, true, L"SH", L"青川银行"},   {L"000001", 0, true, L"SZ", L"南岸银行"},
      {L"830799", 0, false, L"BJ", L"北辰科技"},  {L"510300", 1, false, L"SH", L"沪深三百ETF"},
      {L"02618", 5, false, L"", L"港岛物流"},     {L"BK0475", 90, false, L"", L"银行"},
      {L"60000", 1, false, L"SH", L"五位"},       {L"999999", 0, false, L"SZ", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(win32::WideToUtf8(c.code));
    EXPECT_EQ(IsAGu(c.market, c.code), c.aShare);
    EXPECT_EQ(GetStringByStock(static_cast<unsigned char>(c.market), c.code).Str(), c.suffix);
    const STK_PER* record = m_centre->GetOneStkInfo(CStringW(c.code), static_cast<unsigned char>(c.market));
    EXPECT_EQ(record != nullptr, c.name != nullptr);
    if (!record) continue;
    EXPECT_EQ(IsAGu(record), c.aShare);
    EXPECT_EQ(GetStkName(record).Str(), c.name);
  }
  EXPECT_FALSE(IsAGu(1, nullptr));
  // Market 257 does not fit in a byte, so NarrowCode rejects it before the centre is asked.
  EXPECT_FALSE(IsAGu(256 + 1, L"600000"));  // no market byte
  EXPECT_TRUE(GetStkName(nullptr).IsEmpty());
  // A name that fills its 32 bytes without a terminator is read within them.
  STK_PER full;
  std::memset(full.stock.code, 'B', sizeof full.stock.code);
  const QByteArray sixteen =
      QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromUtf8("一二三四五六七八九十一二三四五六"));
  ASSERT_EQ(sixteen.size(), 32);
  std::memcpy(full.szName, sixteen.constData(), 32);
  EXPECT_EQ(GetStkName(&full).Str(), L"一二三四五六七八九十一二三四五六");
  // 32 ASCII 'A's also fill the field and show that reading stops at 32.
  std::memset(full.szName, 'A', sizeof full.szName);
  EXPECT_EQ(GetStkName(&full).Str(), std::wstring(32, L'A'));
}

// The report requests' escaping of a text (what QDlgForge's escapeUrl sends).
std::wstring EscapedAsTheReportRequests(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  std::string escaped;
  // The return value is ignored, so a text over the limit gives empty output, which matches the
  // empty result of URLEncode.
  urlescape::EscapeUtf8(std::string(utf8.constData(), static_cast<size_t>(utf8.size())), 1024, escaped);
  return QString::fromLatin1(escaped.data(), static_cast<int>(escaped.size())).toStdWString();
}

TEST(ElementKitUrlEncode, EscapesAsTheReportRequestsDo) {
  // clang-format off
  const QString cases[] = {QString("=\"600000.SH\""), QString(" in (\"A\",\"B\")"), QString("\"600000.SH\""),
                           QString("%3d%22already%22"), QString::fromUtf8("2025三季报"), QString("a+b&c=d#e"),
                           QString(1023, 'x'), QString(1024, 'x')};
  // clang-format on
  for (const QString& text : cases) {
    const std::wstring wide = text.toStdWString();
    EXPECT_EQ(URLEncode(wide.c_str(), 1024, 0).Str(), EscapedAsTheReportRequests(text)) << text.toStdString();
    // Flags 7 give the same result as 0: the flags take no part in the escaping.
    EXPECT_EQ(URLEncode(wide.c_str(), 1024, 7).Str(), EscapedAsTheReportRequests(text));
  }
  // '=' and '"' become lowercase %3d and %22, and letters, digits and '.' are left as they are.
  EXPECT_EQ(URLEncode(L"=\"600000.SH\"", 1024, 0).Str(), L"%3d%22600000.SH%22");
  EXPECT_EQ(URLEncode(std::wstring(1023, L'x').c_str(), 1024, 0).GetLength(), 1023);
  // With a limit of 1024, 1023 characters fit, but 1024 give an empty result rather than a cut
  // one.
  EXPECT_TRUE(URLEncode(std::wstring(1024, L'x').c_str(), 1024, 0).IsEmpty());
  EXPECT_TRUE(URLEncode(nullptr, 1024, 0).IsEmpty());
}

}  // namespace

#include "ElementKitTest.moc"
