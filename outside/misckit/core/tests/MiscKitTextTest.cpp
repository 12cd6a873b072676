// MiscKit's text conversions, XML queries, general configuration store and window position
// memory, in the test process (the user's state in a temporary MISCKIT_USER_DIR).
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "MiscKit.h"
#include "testsupport/HostProgram.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"

using namespace testsupport;

namespace {

// The user's state folder of one test.
class CUserFolder : public testsupport::CTempFolder {
  // While the folder lives, MISCKIT_USER_DIR names its "user" child, so MiscKit's per-user files
  // for the test land under it.
  testsupport::CScopedEnv m_userDir{"MISCKIT_USER_DIR", Native("user")};
};

// Permission bits of the path itself: lstat does not follow a link, and a failed call leaves st
// zeroed, so the answer is then 0.
unsigned Mode(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// The test program's own log, where MiscKit's errors go.
bool Logged(const std::string& text) {
  // Searches the whole Runtime.log beside the test binary, so a matching line written earlier in
  // the same run also counts.
  return testsupport::ReadFile(std::string(SUITE_TEST_BIN_DIR) + "/Logs/Runtime.log").find(text) != std::string::npos;
}

}  // namespace

// Each case feeds the same bytes to both converters: AtoW reads valid UTF-8 as UTF-8 and anything
// else as GB18030, marking bytes it cannot decode with U+FFFD, while GB2312ToUnicode reads the
// bytes as GB and fails on any bad sequence.
TEST(MiscKitText, NarrowTextIsUtf8OrElseGb18030) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring atow;  // CBaseFunc::AtoW
    bool gbValid;       // GB2312ToUnicode's answer
    std::wstring gb;    // and its text
  };
  const Case cases[] = {
      {"plain ASCII", "PK 600519", L"PK 600519", true, L"PK 600519"},
      {"empty", "", L"", true, L""},
      {"UTF-8 Chinese", "\xE4\xB8\xAD\xE6\x96\x87", L"中文", true, L"涓\uE15F枃"},
      {"GBK Chinese", "\xD6\xD0\xCE\xC4", L"中文", true, L"中文"},
      {"bytes that are UTF-8 and GBK alike are UTF-8 to AtoW", "\xC3\xA9", L"\u00E9", true, L"\u8305"},
      {"a GB18030 four-byte character", "\x81\x30\x81\x30", L"\u0080", true, L"\u0080"},
      {"GBK cut in the middle of a character", "\xD6\xD0\xD6", L"中\uFFFD", false, L""},
      {"a byte that is neither",
       "a\xFF"
       "b",
       L"a\uFFFDb", false, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CBaseFunc::AtoW(c.bytes), c.atow) << c.name;
    // out starts as a non-null dummy, so the test proves that a failure sets it to nullptr rather
    // than leaving it as it was.
    wchar_t* out = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(GB2312ToUnicode(c.bytes.c_str(), out), c.gbValid) << c.name;
    if (c.gbValid) {
      ASSERT_NE(out, nullptr) << c.name;
      EXPECT_EQ(std::wstring(out), c.gb) << c.name;
    } else {
      EXPECT_EQ(out, nullptr) << c.name;
    }
    // A successful answer is a new[] array that the caller owns; delete[] on the nullptr of a
    // failed case does nothing.
    delete[] out;
  }
  wchar_t* out = reinterpret_cast<wchar_t*>(1);
  // A null input is a failure too, and it still clears the output pointer.
  EXPECT_FALSE(GB2312ToUnicode(nullptr, out));
  EXPECT_EQ(out, nullptr);
}

// LoadXMLDocument reports whether the file was read; QueryXMLText takes a slash path from the root
// and gives empty for an empty element, a missing element, a null path or a document that did not
// load.
TEST(MiscKitText, QueryXMLTextOnPresentMissingAndMalformedDocuments) {
  testsupport::CTempFolder folder;
  folder.Write("app_cfg.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app><object_name>青川终端</object_name>"
               "<name></name><bugtrap_operation>save</bugtrap_operation></app></root>\n");
  // The name element is never closed, so the parser stops at a start-end tag mismatch.
  folder.Write("broken.xml", "<root><app><object_name>青川终端</object_name><name>x</app></root>");
  pugi::xml_document good;
  ASSERT_TRUE(LoadXMLDocument(good, folder.Wide("app_cfg.xml").c_str()));
  EXPECT_EQ(QueryXMLText(good, L"/root/app/object_name"), L"青川终端");
  EXPECT_EQ(QueryXMLText(good, L"/root/app/bugtrap_operation"), L"save");
  EXPECT_EQ(QueryXMLText(good, L"/root/app/name"), L"");
  EXPECT_EQ(QueryXMLText(good, L"/root/app/update_app_name"), L"");
  EXPECT_EQ(QueryXMLText(good, L"/root/other/object_name"), L"");
  EXPECT_EQ(QueryXMLText(good, nullptr), L"");

  // pugixml would keep the part before the error; a half-read file answers nothing.
  pugi::xml_document broken;
  EXPECT_FALSE(LoadXMLDocument(broken, folder.Wide("broken.xml").c_str()));
  // The broken document answers empty even for object_name, which comes before the error, so a
  // failed load must leave the document empty.
  EXPECT_EQ(QueryXMLText(broken, L"/root/app/object_name"), L"");
  // The log line carries the path as UTF-8, followed by the parser's own description of the error.
  EXPECT_TRUE(Logged("[MiscKit] cannot read the XML file " + win32::WideToUtf8(folder.Wide("broken.xml")) +
                     ": Start-end tags mismatch"));

  pugi::xml_document missing;
  // A missing file just fails to load; no log line is checked for it.
  EXPECT_FALSE(LoadXMLDocument(missing, folder.Wide("absent.xml").c_str()));
  EXPECT_EQ(QueryXMLText(missing, L"/root/app/object_name"), L"");
}

TEST(MiscKitText, GeneralConfigurationLivesInAPrivateFolderOfTheUser) {
  CUserFolder user;
  std::wstring value = L"untouched";
  // With no configuration yet, Get returns 0 and leaves the value alone, yet the call has already
  // made the user folder with mode 0700.
  EXPECT_EQ(GeneralConfigOper::GetGeneralConfig(L"BrowserEngine", L"CurUserNotUseNewCefKernel", value), 0);
  EXPECT_EQ(value, L"untouched");
  EXPECT_EQ(Mode(user.Native("user")), 0700u);

  // Set and Get return non-zero on success; the lower- and upper-case lookup below shows that
  // section and key names match without regard to case, and values keep spaces and non-ASCII text.
  EXPECT_NE(GeneralConfigOper::SetGeneralConfig(L"LoadCefKernelFail", L"NewCefKernel", L"false"), 0);
  EXPECT_NE(GeneralConfigOper::SetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", L"800,600 中"), 0);
  EXPECT_NE(GeneralConfigOper::SetGeneralConfig(L"BrowserEngine", L"CacheIndexFileCorrupt", L""), 0);
  EXPECT_NE(GeneralConfigOper::GetGeneralConfig(L"loadcefkernelfail", L"NEWCEFKERNEL", value), 0);
  EXPECT_EQ(value, L"false");
  EXPECT_NE(GeneralConfigOper::GetGeneralConfig(L"StocksPKDlg", L"StocksPKDlgSize", value), 0);
  EXPECT_EQ(value, L"800,600 中");
  // Present but empty is still an answer.
  EXPECT_NE(GeneralConfigOper::GetGeneralConfig(L"BrowserEngine", L"CacheIndexFileCorrupt", value), 0);
  EXPECT_EQ(value, L"");

  // A folder others may open is refused, and what it holds stays as it was.
  std::string file = user.Native("user/GeneralConfig.ini");
  // The file's bytes are kept so the test can prove that the refused Set below writes nothing.
  std::string before = testsupport::ReadFile(file);
  // Group and others may now read and enter the folder, so both Get and Set answer 0, and the
  // refusal is logged with the folder's path.
  chmod(user.Native("user").c_str(), 0755);
  EXPECT_EQ(GeneralConfigOper::GetGeneralConfig(L"LoadCefKernelFail", L"NewCefKernel", value), 0);
  EXPECT_EQ(GeneralConfigOper::SetGeneralConfig(L"LoadCefKernelFail", L"NewCefKernel", L"true"), 0);
  EXPECT_EQ(testsupport::ReadFile(file), before);
  EXPECT_TRUE(Logged("refusing the user's settings folder " + user.Native("user")));

  // So is a link in the folder's place.
  std::filesystem::create_directory(user.Native("elsewhere"));
  chmod(user.Native("elsewhere").c_str(), 0700);
  // The link's target is itself private and owned by the user, so a refusal can only come from the
  // link; elsewhere staying empty shows that nothing was written through it.
  std::filesystem::create_directory_symlink(user.Native("elsewhere"), user.Native("link"));
  {
    const testsupport::CScopedEnv linked("MISCKIT_USER_DIR", user.Native("link"));
    EXPECT_EQ(GeneralConfigOper::SetGeneralConfig(L"A", L"B", L"C"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(user.Native("elsewhere")));
  }

  // The folder is handed to another user and group, and only root may chown, so this case runs
  // only as root.
  if (geteuid() == 0) {  // another user's folder (root can make one)
    std::filesystem::create_directory(user.Native("theirs"));
    chmod(user.Native("theirs").c_str(), 0700);
    ASSERT_EQ(chown(user.Native("theirs").c_str(), 65534, 65534), 0);
    const testsupport::CScopedEnv theirs("MISCKIT_USER_DIR", user.Native("theirs"));
    EXPECT_EQ(GeneralConfigOper::SetGeneralConfig(L"A", L"B", L"C"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(user.Native("theirs")));
  }
}

TEST(MiscKitText, MainWindowPositionRoundTrip) {
  // The Qt application is made first, before any window exists.
  testsupport::CQtApplication app;
  CUserFolder user;

  // Remembering the position is on by default, and a fresh user folder holds no saved position.
  EXPECT_TRUE(WINDOW_POS::IsMainWindowPosRember());
  EXPECT_EQ(WINDOW_POS::GetMainWindowSavedPos().bSaved, 0);

  // The window is placed at 40,30 with a 640 by 480 outer size, so the saved rectangle can be
  // checked against GetWindowRect's answer.
  HWND frame = CreateWindowExW(0, L"#32770", L"frame", WS_OVERLAPPEDWINDOW, 40, 30, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(frame, nullptr);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(frame, &rect));
  // Saving records the outer rectangle, the maximised flag and the DPI that the caller passes, not
  // a measured one.
  WINDOW_POS::SaveMainWindowPos(frame, false, 120);
  WINDOW_POS::POS_INFO saved = WINDOW_POS::GetMainWindowSavedPos();
  EXPECT_EQ(saved.bSaved, 1);
  EXPECT_EQ(saved.bMaximized, 0);
  EXPECT_EQ(saved.nDPI, 120);
  EXPECT_EQ(saved.rcWindow.left, rect.left);
  EXPECT_EQ(saved.rcWindow.top, rect.top);
  EXPECT_EQ(saved.rcWindow.right, rect.right);
  EXPECT_EQ(saved.rcWindow.bottom, rect.bottom);
  EXPECT_EQ(rect.right - rect.left, 640);

  // Maximised: the flag is kept, and the normal rectangle saved before.
  MoveWindow(frame, 0, 0, 1000, 900, TRUE);
  // Saving while maximised keeps the earlier rectangle's width of 640 rather than the moved 1000,
  // so a restored window comes back at its normal size.
  WINDOW_POS::SaveMainWindowPos(frame, true, 144);
  saved = WINDOW_POS::GetMainWindowSavedPos();
  EXPECT_EQ(saved.bMaximized, 1);
  EXPECT_EQ(saved.nDPI, 144);
  EXPECT_EQ(saved.rcWindow.right - saved.rcWindow.left, 640);
  DestroyWindow(frame);

  // A damaged record is no position.
  std::string file = user.Native("user/WindowPos.ini");
  std::string text = testsupport::ReadFile(file);
  size_t dpi = text.find("DPI=144");
  ASSERT_NE(dpi, std::string::npos) << text;
  // Replacing the seven characters of "DPI=144" with "DPI=big" leaves the DPI unreadable, and the
  // whole record then counts as unsaved.
  text.replace(dpi, 7, "DPI=big");
  user.Write("user/WindowPos.ini", text);
  EXPECT_EQ(WINDOW_POS::GetMainWindowSavedPos().bSaved, 0);

  // The switch lives in the general configuration as WINDOW_POS/RememberMainWindowPos, and "false"
  // turns it off.
  GeneralConfigOper::SetGeneralConfig(L"WINDOW_POS", L"RememberMainWindowPos", L"false");
  EXPECT_FALSE(WINDOW_POS::IsMainWindowPosRember());
}

TEST(MiscKitHardware, NetworkAdaptersAndVirtualisationFromTheSystem) {
  size_t adapters = 0;
  bool loopback = false;
  std::error_code error;
  // The test counts /sys/class/net itself, so the expected count comes from the same system the
  // library reads; with the error_code form a missing folder gives a count of 0 instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
    ++adapters;
    loopback = loopback || entry.path().filename() == "lo";
  }
  std::map<std::string, std::string> records = KWHWInfo::GenNetAdpterMonitor();
  EXPECT_EQ(records["NetAdapterCount"], std::to_string(adapters));
  // Only the key's presence is checked, since how many adapters are up depends on the machine.
  EXPECT_EQ(records.count("NetAdapterUpCount"), 1u);
  if (loopback) {
    // Wrapping the list in bars makes "|lo|" match only a whole name, whether it comes first, last
    // or between others.
    EXPECT_NE(("|" + records["NetAdapterNames"] + "|").find("|lo|"), std::string::npos);
    EXPECT_NE(KWHWInfo::GenNetAdapterLog().find(L"lo address:00:00:00:00:00:00"), std::wstring::npos);
  }
  // rfind at position 0 checks that the log starts with "VM:".
  EXPECT_EQ(KWHWInfo::GetVMDetetorLog().rfind(L"VM:", 0), 0u);
}
