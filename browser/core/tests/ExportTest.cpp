// The table export: the page it writes (byte for byte), the message the host hears, and what
// the written page does when a browser window shows it.
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "CKWClientHandler.h"
#include "CoreModule.h"
#include "ExportPage.h"
#include "WindowTestSupport.h"
#include "platform/win32/paths.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace core_testing;
namespace fs = std::filesystem;

// Turns the tests' UTF-8 texts into the wide strings that the window and core functions take.
std::wstring W(const std::string& text) { return win32::Utf8ToWide(text); }

// The fixed start of every exported page. It ends at the opening quote of table2csv's filename
// option. The escaped file name follows it, then kMiddle closes that string and the ready handler
// and opens the body.
const std::wstring kPrefix =
    L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><script "
    L"src=\"jquery.min.js\"></script><script src=\"table2csv.min.js\"></script><script "
    L"language=\"JavaScript\">$(document).ready(function(){$(\"table\").table2csv({filename:\"";
const std::wstring kMiddle = L"\"});});</script></head><body>";

TEST(ExportPage, NamesAndTexts) {
  // These lengths hold the two constants in place. If either one changes, the test stops here
  // instead of comparing every page against a wrong template.
  ASSERT_EQ(kPrefix.size(), 249u);
  ASSERT_EQ(kMiddle.size(), 29u);
  const struct {
    const wchar_t* name;
    const wchar_t* fileName;
  } names[] = {{L"report.xls", L"report.csv"}, {L"a.xls.xls", L"a.csv.xls"}, {L"r.xlsx", L"r.csvx"},
               {L"R.XLS", L"R.XLS"},           {L"plain", L"plain"},         {L"", L""}};
  // The cases show the rule. Only a lowercase ".xls" is turned into ".csv", and only its first
  // occurrence ("a.xls.xls" becomes "a.csv.xls"). It is matched even inside a longer extension
  // ("r.xlsx" becomes "r.csvx"). "R.XLS", names without it and the empty name pass through
  // unchanged.
  for (const auto& n : names) EXPECT_EQ(kwcore::ExportFileNameOf(n.name), n.fileName) << n.name;

  const struct {
    std::wstring name, table, page;
  } pages[] = {
      {L"report.csv", L"<table><tr><td>1</td></tr></table>",
       kPrefix + L"report.csv" + kMiddle + L"<table><tr><td>1</td></tr></table></body></html>"},
      {L"e.csv", L"", kPrefix + L"e.csv" + kMiddle + L"<table></table></body></html>"},
      {L"q.csv", L"<table><tr><td>\"</td></tr></table><script>alert(1)</script>",
       kPrefix + L"q.csv" + kMiddle + L"<table><tr><td>\"</td></tr></table><script>alert(1)</script></body></html>"},
      {L"x\"});</script>\\\n.csv", L"<table></table>",
       kPrefix + L"x\\\"});\\u003c/script>\\\\\\n.csv" + kMiddle + L"<table></table></body></html>"},
  };
  for (const auto& p : pages) EXPECT_EQ(kwcore::ExportPageText(p.name, p.table), p.page) << p.name;
  // The BOM FF FE comes first, then each UTF-16 unit with its low byte first. 'a' is 61 00 and
  // U+4E2D is 2D 4E. U+1F600 is the surrogate pair D83D DE00, written 3D D8 00 DE. That makes ten
  // bytes in all.
  EXPECT_EQ(kwcore::Utf16LeWithBom(L"a中\U0001F600"), std::string("\xFF\xFE"
                                                                  "a\0\x2D\x4E\x3D\xD8\x00\xDE",
                                                                  10));
}

// The members are built in declaration order, before SetUp. m_dialogs must come before
// m_dialogScript, whose value names a file inside it.
class Export : public BridgeTest {
 protected:
  // The written page offers its CSV as a download: its save dialog is cancelled unless a
  // test answers it.
  void SetUp() override {
    BridgeTest::SetUp();
    // An empty answer file before each test: the written page's save dialog meets no answer unless
    // a test writes one, as the CSV test writes "IDOK".
    m_dialogs.Write("answers.txt", "");
  }
  const testsupport::CTempFolder m_dialogs{"browser-export-dialogs"};
  const testsupport::CScopedEnv m_dialogScript{"PLATFORM_FILEDIALOG_SCRIPT", m_dialogs.Native("answers.txt")};
  // A folder under the core folder, given with backslashes and turned into a native path. The
  // exported page is written there under the fixed name ExportExcel.html.
  static std::string Folder() { return win32::ToNativePath(kwcore::CoreFolder() + L"html\\LocalJS"); }
  static std::string PagePath() { return Folder() + "/ExportExcel.html"; }
  static std::string PageUrl() {
    return QUrl::fromLocalFile(QString::fromStdString(PagePath())).toString().toStdString();
  }
  // The page's two scripts, as the build lays them out beside the core.
  static void LayOut() {
    // Copies the two scripts that kPrefix loads. overwrite_existing lets every test lay them out
    // again over an earlier test's copies.
    fs::create_directories(Folder());
    for (const char* script : {"jquery.min.js", "table2csv.min.js"})
      fs::copy_file(std::string(SUITE_BIN_DIR) + "/NewCefEngine/html/LocalJS/" + script, Folder() + "/" + script,
                    fs::copy_options::overwrite_existing);
  }
  // Looks through every title change the target recorded, not just the last one, so a title that
  // was shown only briefly still counts.
  static bool TitleHeard(const CEventTarget& target, const std::wstring& title) {
    for (const CHeard& heard : target.Of(WM_BROWSER_TITLE_CHANGED))
      if (heard.text == title) return true;
    return false;
  }
};

TEST_F(Export, ATrustedPagesCallWritesThePageAndTheWrittenPageRunsTable2csv) {
  LayOut();
  // Removed first, so that the later reads see this test's write and not an earlier one.
  fs::remove(PagePath());
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_TRUE(window);
  // A new window's first load answers CREATING. Later loads in the same window answer LOADED.
  ASSERT_EQ(window->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END));
  CKWWebPage* page = BrowserOf(window)->Page();
  const std::wstring table = L"<table><tr><td>1</td></tr></table>";
  RunScript(page, "windowexternal.ExportHtmlTableToExcel('report.xls', '<table><tr><td>1</td></tr></table>')");
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_EXPORT_DONE));
  // The host hears the converted file name in the text and the browser's identifier in wParam.
  const CHeard done = target.Of(WM_BROWSER_EXPORT_DONE)[0];
  EXPECT_EQ(done.text, L"report.csv");
  EXPECT_EQ(static_cast<int>(done.wParam), BrowserOf(window)->GetIdentifier());
  EXPECT_EQ(ReadFile(PagePath()),
            kwcore::Utf16LeWithBom(kPrefix + L"report.csv" + kMiddle + table + L"</body></html>"));
  // The BOM, then the "<" of "<html>" as the two bytes 3C 00.
  EXPECT_EQ(ReadFile(PagePath()).substr(0, 4), std::string("\xFF\xFE<\0", 4));

  // The written page, shown in the window: jQuery and table2csv run, the title says so.
  ASSERT_EQ(window->LoadURL(W(PageUrl()).c_str(), nullptr), CEF_LOAD_URL_LOADED);
  // The title here is "report.csv 1". Below, a two-row table gives "... 2".
  EXPECT_TRUE(PumpUntil([&] { return TitleHeard(target, L"report.csv 1"); }));

  // A name that tries to end its script string runs nothing: table2csv gets it whole.
  const std::string evil = "x\"});document.title='owned';//.xls";
  RunScript(page, QString::fromStdString("location.href = " + Quoted(Web("window.html?again")) + ";"));
  // The third load end. The first two were window.html and the written page.
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END, 3));
  RunScript(page, QString::fromStdString("windowexternal.ExportHtmlTableToExcel(" + Quoted(evil) +
                                         ", '<table><tr><td>a</td></tr><tr><td>b</td></tr></table>')"));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_EXPORT_DONE, 2));
  // The reported name is the whole hostile name, with only its ".xls" changed.
  EXPECT_EQ(target.Of(WM_BROWSER_EXPORT_DONE)[1].text, L"x\"});document.title='owned';//.csv");
  ASSERT_EQ(window->LoadURL(W(PageUrl()).c_str(), nullptr), CEF_LOAD_URL_LOADED);
  EXPECT_TRUE(PumpUntil([&] { return TitleHeard(target, L"x\"});document.title='owned';//.csv 2"); }));
  // The name reached table2csv as data. No script in it ever set the title to "owned".
  EXPECT_FALSE(TitleHeard(target, L"owned"));

  // A page of an origin the host did not give reaches nothing: no file, no message.
  fs::remove(PagePath());
  RunScript(page, QString::fromStdString("location.href = " + Quoted(OtherOrigin("window.html")) + ";"));
  // The fifth load end comes from the other origin's page, after window.html, the written page,
  // window.html?again and the written page again.
  ASSERT_TRUE(PumpUntil([&] { return page->url().host() == "localhost" && target.Count(WM_BROWSER_LOAD_END) >= 5; }));
  // The guard keeps the script from throwing if the other origin has no windowexternal.
  RunScript(page, "window.windowexternal && windowexternal.ExportHtmlTableToExcel('u.xls', '<table></table>')");
  // Nothing is expected to arrive, so the test waits a fixed time instead of for an event.
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(PagePath()));
  // Still the two exports from the trusted page.
  EXPECT_EQ(target.Count(WM_BROWSER_EXPORT_DONE), 2u);
  EXPECT_TRUE(CloseWindow(window));
}

TEST_F(Export, AScriptInTheTableReadsNoLocalFileAndAMissingFolderWritesNothing) {
  LayOut();
  { std::ofstream(Folder() + "/secret.txt") << "secret"; }
  CEventTarget target;
  CKWClientHandler handler(target.Handle(), nullptr);
  // The handler is called directly with browser identifier 7, which comes back as wParam.
  handler.ExportHtmlTableFile(
      7, L"s.xls",
      L"<table><tr><td>1</td></tr></table><script>try { var x = new XMLHttpRequest(); x.open('GET', 'secret.txt', "
      L"false);"
      L" x.send(); window.leak = x.responseText; } catch (e) { window.leak = 'refused'; }</script>");
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_EXPORT_DONE));
  EXPECT_EQ(target.Of(WM_BROWSER_EXPORT_DONE)[0].wParam, 7u);
  CRecordingClient client;
  CKWWebPage* page = OpenWindow(&client, PageUrl());
  ASSERT_TRUE(page);
  // The synchronous request for secret.txt threw, so the catch stored "refused".
  EXPECT_EQ(RunScript(page, "window.leak").toString(), "refused");
  EXPECT_TRUE(PumpUntil([&] { return page->title() == "s.csv 1"; }));  // the page's own scripts still run

  fs::remove_all(Folder());
  // The page's folder no longer exists. The write fails, no file appears and no
  // WM_BROWSER_EXPORT_DONE is posted, so the count stays at 1.
  handler.ExportHtmlTableFile(7, L"gone.xls", L"<table></table>");
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(PagePath()));
  EXPECT_EQ(target.Count(WM_BROWSER_EXPORT_DONE), 1u);
}

// The CSV a spreadsheet opens: a cell it would run as a formula (=, +, -, @, a tab or a
// carriage return first) is shown as text by a leading "'"; numbers stay numbers.
TEST_F(Export, TheWrittenPagesDownloadIsSavedAsACsvOfTheRowsAndReported) {
  // Besides the rule above, these cases show more. A cell starting with a space before "=" and a
  // lone "-" also get the quote. Signed decimals, percentages and exponents stay as they are. A
  // comma forces double quotes, with inner quotes doubled. "&#13;" is a carriage return in the
  // cell text, so that cell gets both the quote mark and double quotes.
  const struct {
    std::string html;
    std::string csv;
    // clang-format off
  } cells[] = {
      {"600000",                               "600000"},
      {"a, b",                                 "\"a, b\""},
      {"=HYPERLINK(\"http://x.test\",\"y\")",  "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"y\"\")\""},
      {"=cmd|' /C calc'!A0",                   "'=cmd|' /C calc'!A0"},
      {"+1+1",                                 "'+1+1"},
      {"-2+3",                                 "'-2+3"},
      {"@SUM(A1)",                             "'@SUM(A1)"},
      {"\t=1",                                 "'\t=1"},
      {"&#13;=1",                              "\"'\r=1\""},
      {" =1",                                  "' =1"},
      {"-",                                    "'-"},
      {"-1.5",                                 "-1.5"},
      {"+3",                                   "+3"},
      {"-1,234.5",                             "\"-1,234.5\""},
      {"-12%",                                 "-12%"},
      {"-1e-5",                                "-1e-5"},
  };
  // clang-format on
  std::string table = "<table><tr><th>code</th></tr>", csv = "code";
  for (const auto& cell : cells) {
    table += "<tr><td>" + cell.html + "</td></tr>";
    // Rows are joined by CRLF, with no line end after the last one.
    csv += "\r\n" + cell.csv;
  }
  table += "</table>";
  LayOut();
  const testsupport::CTempFolder homeFolder("browser-export-home");
  // With HOME set to a fresh folder, the saved file is looked for at HOME/Documents/rows.csv.
  const testsupport::CScopedEnv homeVariable("HOME", homeFolder.Native());
  const std::string home = homeFolder.Native();
  // One IDOK answers the download's save dialog.
  m_dialogs.Write("answers.txt", "IDOK\n");
  CEventTarget target;
  CKWChromeWnd* window = MakeWindow(target);
  ASSERT_TRUE(window);
  ASSERT_EQ(window->LoadURL(W(Web("window.html")).c_str(), nullptr), CEF_LOAD_URL_CREATING);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_LOAD_END));
  RunScript(BrowserOf(window)->Page(),
            QString::fromStdString("windowexternal.ExportHtmlTableToExcel('rows.xls', " + Quoted(table) + ")"));
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_EXPORT_DONE));
  ASSERT_EQ(window->LoadURL(W(PageUrl()).c_str(), nullptr), CEF_LOAD_URL_LOADED);
  ASSERT_TRUE(target.WaitFor(WM_BROWSER_DOWNLOAD_STATE));
  const CHeard state = target.Of(WM_BROWSER_DOWNLOAD_STATE)[0];
  EXPECT_EQ(static_cast<int>(state.wParam), BrowserOf(window)->GetIdentifier());
  // 1 for the finished download, where the cancelled endless download elsewhere reports 0.
  EXPECT_EQ(state.lParam, 1);
  EXPECT_EQ(ReadFile(home + "/Documents/rows.csv"), csv);
  EXPECT_TRUE(CloseWindow(window));
}

}  // namespace
