// CString keeps MFC's rules, and Format the Windows rules of wide formats.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/mfc.h"

namespace {

// Every case is formatted while the array is built and compared in the loop. The lambda passes its
// arguments unchanged, so %S gets a narrow char pointer and %C a narrow char.
TEST(CStringFormat, WindowsWideFormatRules) {
  struct Case {
    CString got;
    const wchar_t* expected;
  };
  auto format = [](const wchar_t* f, auto... args) {
    CString s;
    s.Format(f, args...);
    return s;
  };
  // 2.25 is exact in binary, so %.1f meets a true tie and rounds it to the even 2.2. %3d pads 37
  // to width 3 but leaves 100, already 3 wide, as it is.
  const Case cases[] = {
      {format(L"%s|%S", L"宽", "窄"), L"宽|窄"},  // %s wide, %S narrow (UTF-8)
      {format(L"%hs|%ls", "h", L"l"), L"h|l"},
      {format(L"%3d%%", 37), L" 37%"},
      {format(L"%3d%%", 100), L"100%"},
      {format(L"%2d", 9), L" 9"},
      {format(L"%I64d|%I64u", -5LL, 18446744073709551615ULL), L"-5|18446744073709551615"},
      {format(L"%-5s|%5s|%.2s", L"ab", L"cd", L"xyz"), L"ab   |   cd|xy"},
      {format(L"%08X|%x", 0xBEEFu, 255u), L"0000BEEF|ff"},
      {format(L"%c%C", L'中', 'a'), L"中a"},
      {format(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
      {format(L"%.1f", 2.25), L"2.2"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got.GetString(), c.expected);
}

TEST(CStringMembers, SearchCutAndTrimAsMfc) {
  // Trim removes the spaces on both ends.
  CString s(L"  D:\\Apps\\Client  ");
  s.Trim();
  EXPECT_EQ(s, L"D:\\Apps\\Client");
  // In D:\Apps\Client the backslashes sit at indices 2 and 7 and Client starts at 8.
  EXPECT_EQ(s.Find(L'\\'), 2);
  EXPECT_EQ(s.ReverseFind(L'\\'), 7);
  EXPECT_EQ(s.Find(L"Client"), 8);
  // A start index past the end gives -1 and does not fail.
  EXPECT_EQ(s.Find(L"x", 99), -1);
  EXPECT_EQ(s.Left(2), L"D:");
  EXPECT_EQ(s.Right(6), L"Client");
  EXPECT_EQ(s.Mid(3, 4), L"Apps");
  // Counts beyond the string or below zero clamp to an empty result.
  EXPECT_EQ(s.Mid(50), L"");
  EXPECT_EQ(s.Left(-1), L"");
  CString t = s;
  // Replace returns the number of replacements: 2 backslashes, then 1 colon.
  EXPECT_EQ(t.Replace(L"\\", L"."), 2);
  EXPECT_EQ(t.Replace(L':', L'.'), 1);
  EXPECT_EQ(t.MakeLower(), L"d..apps.client");
  EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);

  CString list(L"a;;b;c");
  int pos = 0;
  std::vector<std::wstring> tokens;
  // Tokenize skips the empty field between the two semicolons. After the last token it sets pos to
  // -1, so the loop checks pos before it stores a token.
  for (CString token = list.Tokenize(L";", pos); pos != -1; token = list.Tokenize(L";", pos))
    tokens.push_back(token.GetString());
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));

  CString buffer;
  // GetBuffer(16) gives room for at least 16 characters. ReleaseBuffer without a length takes the
  // length up to the first null, which is 3.
  wcscpy(buffer.GetBuffer(16), L"abc");
  buffer.ReleaseBuffer();
  EXPECT_EQ(buffer.GetLength(), 3);
}

TEST(CStringW, IsTheWideCStringOfAUnicodeBuild) {
  static_assert(std::is_same_v<CStringW, CString>, "a Unicode build's CString is CStringW");
  CStringW url(L"https://example.test/a?b=1");
  const CString& same = url;
  EXPECT_STREQ(same.GetString(), L"https://example.test/a?b=1");
}

}  // namespace
