// The comparison-item files: the default list, the user file over it, saving, the views of the
// tree and the user folder; real files in a temporary folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <QFile>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "outside/recorder/ProgramFolder.h"
#include "qdlgforge/pkdata/PkFormulaLists.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace {

// Paths and texts reach the loaders as QString, converted from UTF-8 so the Chinese names and the
// '%' paths below arrive unchanged.
QString q(const std::string& text) { return QString::fromStdString(text); }

// What one pass of load produced: the tree and highlight flag both readers filled, and the return
// value of each reader.
struct Loaded {
  QVector<FormulaType> tree;
  bool highLight = false;
  bool listOk = false;
  bool userOk = false;
};

// Reads the default list, then the user file when one is given, as the manager does.
Loaded load(const testsupport::CTempFolder& folder, const std::string& list, const std::optional<std::string>& user) {
  // With no user text, nothing is written at the user path, so the user reader meets a missing
  // file; the cases expect it to return true then.
  folder.Write("config/list.xml", list);
  if (user) folder.Write("config/user/u/user.xml", *user);
  Loaded loaded;
  // Both readers share one tree and one flag, so the user file is applied over the defaults. The
  // user reader runs even when the default reader failed.
  loaded.listOk = loadPkListItemXml(q(folder.Native("config/list.xml")), loaded.tree, loaded.highLight);
  loaded.userOk = loadPKListItemUserSavedXml(q(folder.Native("config/user/u/user.xml")), loaded.tree, loaded.highLight);
  return loaded;
}

// Flattens the tree through buildVisibleFormulaList and keeps only the ids, in the order that
// function yields them.
QVector<int> visibleIds(const QVector<FormulaType>& tree) {
  QVector<FormulaItem> visible;
  buildVisibleFormulaList(tree, visible);
  QVector<int> ids;
  for (const FormulaItem& item : visible) ids.append(item.id);
  return ids;
}

// item(10001, 1) gives <FormulaItem id="10001" visible="1"/>.
std::string item(int id, int visible) {
  return "<FormulaItem id=\"" + std::to_string(id) + "\" visible=\"" + std::to_string(visible) + "\"/>";
}

// The text the business log gained while `action` ran.
template <typename Action>
std::string logDuring(Action action) {
  // The log's length before the action marks where the new text starts. If the file is shorter
  // afterwards, min makes substr return an empty string instead of throwing.
  const std::string path = win32::WideToUtf8(outside::LogsFolder()) + "/BusCommon.log";
  const size_t start = testsupport::ReadFile(path).size();
  action();
  const std::string after = testsupport::ReadFile(path);
  return after.substr(std::min(start, after.size()));
}

// visible holds the expected ids in order; listOk and userOk are the expected return values of the
// two readers.
struct ListCase {
  const char* what;
  std::string list;
  std::optional<std::string> user;
  QVector<int> visible;
  bool highLight;
  bool listOk, userOk;
};

TEST(PkFormulaLists, ReadsTheDefaultListAndAppliesTheUserFile) {
  // The group shows 10001 and 10002 and hides 10003, so with no user file the visible ids are
  // {10001, 10002}.
  const std::string group =
      "<FormulaType name=\"g\">" + item(10001, 1) + item(10002, 1) + item(10003, 0) + "</FormulaType>";
  // clang-format off
  const std::vector<ListCase> cases = {
      {"any root name; visible as listed", "<Whatever>" + group + "</Whatever>", std::nullopt, {10001, 10002}, false,
       true, true},
      {"a user file hiding 10001", "<R>" + group + "</R>",
       "<Root>" + item(10001, 0) + item(10002, 1) + item(10003, 1) + "</Root>", {10002, 10003}, false, true, true},
      {"only the global option: all hidden, highlight on", "<R>" + group + "</R>",
       "<Root><FormulaGlobalOption highLightSel=\"1\"/></Root>", {}, true, true, true},
      {"a duplicate id: only the first in tree order",
       "<R><FormulaType name=\"a\">" + item(10001, 0) + item(10002, 0) + "</FormulaType><FormulaType name=\"b\">" +
           item(10001, 0) + "</FormulaType></R>",
       "<Root>" + item(10001, 1) + "</Root>", {10001}, false, true, true},
      {"a group with items and sub-groups is read through its items",
       "<R><FormulaType name=\"g\">" + item(10001, 1) + "<FormulaSubType name=\"s\">" + item(10002, 1) +
           "</FormulaSubType></FormulaType></R>",
       std::nullopt, {10001}, false, true, true},
      {"an item after a closed sub-group, and one in an unnamed sub-group, join the group",
       "<R><FormulaType name=\"g\"><FormulaSubType name=\"s\">" + item(10001, 1) + "</FormulaSubType>" +
           item(10002, 1) + "<FormulaSubType name=\"\">" + item(10003, 1) + "</FormulaSubType></FormulaType></R>",
       std::nullopt, {10002, 10003}, false, true, true},
      {"items outside any group are dropped",
       "<R>" + item(10009, 1) + "<FormulaSubType name=\"s\">" + item(10008, 1) + "</FormulaSubType>" + group +
           item(10007, 1) + "</R>",
       std::nullopt, {10001, 10002}, false, true, true},
      {"an XML error part way keeps the groups before it",
       "<R>" + group + "<FormulaType name=\"h\">" + item(10004, 1) + "</Wrong></R>", std::nullopt, {10001, 10002},
       false, false, true},
      {"a CR LF user file with its option",
       "<R>" + group + "</R>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n  <FormulaGlobalOption highLightSel=\"1\"/>\r\n  " +
           item(10003, 1) + "\r\n</Root>\r\n",
       {10003}, true, true, true},
      {"a broken user file counts as missing: the defaults stand", "<R>" + group + "</R>",
       "<Root><FormulaGlobalOption highLightSel=\"1\"/>" + item(10002, 1) + "<oops></Root>", {10001, 10002}, false,
       true, false},
      {"visible missing or not a number is not selected", "<R>" + group + "</R>",
       "<Root><FormulaItem id=\"10001\"/><FormulaItem id=\"10002\" visible=\"yes\"/>" + item(10003, 2) + "</Root>",
       {10003}, false, true, true},
  };
  // clang-format on
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::CTempFolder folder;
    // A fresh folder per case, so no file from an earlier case is read.
    const Loaded loaded = load(folder, c.list, c.user);
    EXPECT_EQ(loaded.listOk, c.listOk);
    EXPECT_EQ(loaded.userOk, c.userOk);
    // A user file sets the visibility of every item, and items it does not name end up hidden.
    // Hiding 10001 and showing 10002 and 10003 gives {10002, 10003}; naming none gives {}.
    EXPECT_EQ(visibleIds(loaded.tree), c.visible);
    EXPECT_EQ(loaded.highLight, c.highLight);
  }
}

// A user file that does not read would hide every item it failed to name; it counts as
// missing and its bytes are kept beside it, never overwritten.
TEST(PkFormulaLists, AUserFileThatDoesNotReadLeavesTheDefaultsAndIsKeptAside) {
  // The global option sits inside a group here, yet highLight is expected true, so it is read
  // there too.
  const std::string list = "<R><FormulaType name=\"g\"><FormulaGlobalOption highLightSel=\"1\"/>" + item(10001, 1) +
                           item(10002, 0) + item(10003, 1) + "</FormulaType></R>";
  // A well-formed user file that would hide 10001 and show 10002; its first half serves as the cut
  // case.
  const std::string saved =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <FormulaGlobalOption "
      "highLightSel=\"0\"/>\n  " +
      item(10001, 0) + "\n  " + item(10002, 1) + "\n</Root>\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the middle", saved.substr(0, saved.size() / 2)},
      {"garbage", std::string("\x00\xff\xfe<Root>\x01", 9)},
      {"another format", "{\"Root\": []}"},
  };
  // Each broken file must leave the default list's result: 10001 and 10003 shown, highlight on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::CTempFolder folder;
    const Loaded loaded = load(folder, list, c.bytes);
    EXPECT_TRUE(loaded.listOk);
    EXPECT_FALSE(loaded.userOk);
    EXPECT_EQ(visibleIds(loaded.tree), (QVector<int>{10001, 10003}));
    EXPECT_TRUE(loaded.highLight);  // the default list's option stands
    // The broken file no longer exists under its own name; exactly one entry remains in the
    // folder, holding its bytes.
    EXPECT_FALSE(folder.Exists("config/user/u/user.xml"));
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "config/user/u"))
      aside.push_back(entry.path().filename().string());
    ASSERT_EQ(aside.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a starts-with test on the name
    // of the kept file.
    EXPECT_EQ(aside[0].rfind("user.xml.corrupt-", 0), 0u) << aside[0];
    EXPECT_EQ(folder.Read("config/user/u/" + aside[0]), c.bytes);
  }

  // A second broken file in the same second does not replace the first one kept.
  testsupport::CTempFolder folder;
  // Two broken loads in one folder; the set of contents must hold both texts, so the second kept
  // file got a name of its own.
  load(folder, list, std::string("<Root>"));
  load(folder, list, std::string("<Root><"));
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "config/user/u"))
    kept.insert(testsupport::ReadFile(entry.path()));
  EXPECT_EQ(kept, (std::set<std::string>{"<Root>", "<Root><"}));
}

TEST(PkFormulaLists, ReadsEveryAttributeAndKeepsTheDefaultVisibility) {
  testsupport::CTempFolder folder;
  // The unknown attribute other="x" must not disturb the known ones. The user file shows 10003
  // and, naming 10001 and 10002 not at all, hides them.
  const Loaded loaded = load(folder,
                             "<R><FormulaType name=\"价格\"><FormulaItem name=\"最新价\" reqType=\"P\" unit=\"元\" "
                             "visible=\"1\" id=\"10001\" highLightType=\"3\" other=\"x\"/>" +
                                 item(10002, 1) + item(10003, 0) + "</FormulaType></R>",
                             "<Root>" + item(10003, 1) + "</Root>");
  ASSERT_EQ(loaded.tree.size(), 1);
  EXPECT_EQ(loaded.tree[0].name, QStringLiteral("价格"));
  const FormulaItem& first = loaded.tree[0].items[0];
  EXPECT_EQ(first.name, QStringLiteral("最新价"));
  EXPECT_EQ(first.reqType, "P");
  EXPECT_EQ(first.unit, QStringLiteral("元"));
  EXPECT_EQ(first.itemReqType, 0);  // missing: the quote kind
  EXPECT_EQ(first.highLightType, 3);
  EXPECT_FALSE(first.visible);  // the user file hides it
  QVector<int> defaults{42};    // appended to, not emptied
  // Defaults come from the list's own visible values, not the user file. 10001 and 10002 were
  // listed visible, 10003 hidden, so 10001 stays a default though now hidden and 10003 does not
  // join though now shown.
  EXPECT_TRUE(getDefaultFormulaItems(loaded.tree, defaults));
  EXPECT_EQ(defaults, (QVector<int>{42, 10001, 10002}));
}

TEST(PkFormulaLists, SortsVisibleItemsIntoKindMapsAndKeepsEmptyGroupsInTheVisibleTree) {
  testsupport::CTempFolder folder;
  // The second argument is raw attribute text; kind(1, "") writes no itemReqType at all.
  auto kind = [](int id, const char* reqType) {
    return "<FormulaItem id=\"" + std::to_string(id) + "\" visible=\"1\" " + reqType + "/>";
  };
  const Loaded loaded =
      load(folder,
           "<R><FormulaType name=\"a\">" + kind(1, "") + kind(2, "itemReqType=\"1\"") + kind(3, "itemReqType=\"2\"") +
               kind(4, "itemReqType=\"3\"") + kind(5, "itemReqType=\"7\"") + item(6, 0) +
               "</FormulaType><FormulaType name=\"b\"><FormulaSubType name=\"s\">" + item(7, 0) +
               "</FormulaSubType></FormulaType></R>",
           std::nullopt);
  QVector<FormulaItem> visible;
  buildVisibleFormulaList(loaded.tree, visible);
  QMap<int, FormulaItem> quote, normal, finance;
  quote.insert(99, FormulaItem());  // emptied first
  buildFormulaKindMaps(visible, quote, normal, finance);
  // Item 1 has no kind (0, quote), 2 is 1 (normal), 3 is 2 (both quote and normal), 4 is 3
  // (finance), 5 is 7 (no map). Item 6 is hidden and absent. Key 99 being gone shows the maps were
  // emptied first.
  EXPECT_EQ(quote.keys(), (QList<int>{1, 3}));
  EXPECT_EQ(normal.keys(), (QList<int>{2, 3}));
  EXPECT_EQ(finance.keys(), (QList<int>{4}));

  // Group b stays though its sub-group's only item is hidden, keeping the sub-group with no items.
  // Group a keeps its five visible items, dropping hidden 6.
  QVector<FormulaType> shown;
  getVisibleFormulaTypes(loaded.tree, shown);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].items.size(), 5);
  ASSERT_EQ(shown[1].subTypes.size(), 1);
  EXPECT_EQ(shown[1].subTypes[0].name, "s");
  EXPECT_TRUE(shown[1].subTypes[0].items.isEmpty());
}

TEST(PkFormulaLists, SavesEveryItemInOrderAndReadsBackTheSameSelection) {
  testsupport::CTempFolder folder;
  Loaded loaded = load(folder,
                       "<R><FormulaType name=\"g\">" + item(10001, 1) + "<FormulaSubType name=\"s\">" + item(10002, 1) +
                           "</FormulaSubType></FormulaType><FormulaType name=\"h\"><FormulaSubType name=\"t\">" +
                           item(10003, 0) + item(10004, 1) + "</FormulaSubType></FormulaType></R>",
                       std::nullopt);
  // Neither "new" nor "deeper" exists yet; the save must create them.
  const QString path = q(folder.Native("config/user/new/deeper/user.xml"));  // folders made
  // The last argument becomes highLightSel="1" in the file.
  ASSERT_TRUE(savePkListItemUserDataXml(path, loaded.tree, true));
  // Items are written flat in tree order, sub-group items included, hidden ones with visible="0".
  // No group names are written.
  EXPECT_EQ(folder.Read("config/user/new/deeper/user.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Root>\n"
            "  <FormulaGlobalOption highLightSel=\"1\"/>\n"
            "  <FormulaItem id=\"10001\" visible=\"1\"/>\n"
            "  <FormulaItem id=\"10002\" visible=\"1\"/>\n"
            "  <FormulaItem id=\"10003\" visible=\"0\"/>\n"
            "  <FormulaItem id=\"10004\" visible=\"1\"/>\n"
            "</Root>\n");

  const QVector<int> before = visibleIds(loaded.tree);
  // Emptying the selection hides every item, so matching before after the reload proves the file
  // alone restored it.
  applyUserSavedFormulaItems(loaded.tree, {});  // all hidden, then the file restores them
  bool highLight = false;
  ASSERT_TRUE(loadPKListItemUserSavedXml(path, loaded.tree, highLight));
  EXPECT_EQ(visibleIds(loaded.tree), before);
  EXPECT_TRUE(highLight);
}

TEST(PkFormulaLists, AFailedSaveLeavesTheOldFileWhole) {
  testsupport::CTempFolder folder;
  Loaded loaded = load(folder, "<R><FormulaType name=\"g\">" + item(10001, 1) + "</FormulaType></R>", std::nullopt);
  // Padding makes the old file far larger than the 64-byte limit below, so a save that truncated
  // it in place would show in the comparison.
  const std::string old = "<Root>" + item(10001, 1) + "</Root>" + std::string(4096, ' ');
  folder.Write("config/user/u/user.xml", old);
  const QString path = q(folder.Native("config/user/u/user.xml"));

  // An empty tree never replaces a file.
  EXPECT_FALSE(savePkListItemUserDataXml(path, {}, false));
  // A refused save at a new path creates no folders.
  EXPECT_FALSE(savePkListItemUserDataXml(q(folder.Native("config/user/none/user.xml")), {}, false));
  EXPECT_FALSE(QFile::exists(q(folder.Native("config/user/none"))));

  // A full disk, as a file-size limit in a child process: the write fails, the old file stays.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Exit code 0 means the save reported failure. _exit leaves the child without running the
    // parent's exit handlers.
    _exit(savePkListItemUserDataXml(path, loaded.tree, false) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(folder.Read("config/user/u/user.xml"), old);

  // A folder in the file's place: refused, logged with the path as an argument.
  folder.Write("config/user/%s%n/user.xml/inside", "x");
  const std::string log = logDuring([&] {
    EXPECT_FALSE(savePkListItemUserDataXml(q(folder.Native("config/user/%s%n/user.xml")), loaded.tree, false));
  });
  EXPECT_NE(log.find("[CStockPKDataManager][savePkListItemUserDataXml]"), std::string::npos) << log;
  EXPECT_NE(log.find("%s%n/user.xml"), std::string::npos) << log;
}

TEST(PkFormulaLists, LogsMissingFilesWithTheirPaths) {
  testsupport::CTempFolder folder;
  // The tree starts with one empty group; a failed default load must empty it and leave highLight
  // as it was.
  QVector<FormulaType> tree{FormulaType()};
  bool highLight = true;
  const std::string log = logDuring([&] {
    EXPECT_FALSE(loadPkListItemXml(q(folder.Native("%s/none.xml")), tree, highLight));
    // A missing user file is not an error: the reader returns true.
    EXPECT_TRUE(loadPKListItemUserSavedXml(q(folder.Native("%d/none.xml")), tree, highLight));
  });
  EXPECT_TRUE(tree.isEmpty());
  EXPECT_TRUE(highLight);
  EXPECT_NE(log.find("[CStockPKDataManager][loadPkListItemXml] default config file not exists: " +
                     folder.Native("%s/none.xml")),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("[CStockPKDataManager][loadPKListItemUserSavedXml] file not exists: " + folder.Native("%d/none.xml")),
      std::string::npos)
      << log;
}

// A centre that answers one logon user id.
class CUidDataMgr : public CDataMgr {
 public:
  // Stands in for the data centre so each test can pick the logon id.
  explicit CUidDataMgr(std::string uid) : m_uid(std::move(uid)) {}
  std::string GetLogonSuccessUID(bool) override { return m_uid; }
  std::string m_uid;
};

TEST(PkFormulaLists, TheUserFolderIsTheLogonIdOrGuest) {
  testsupport::CTempFolder folder;
  testsupport::CScopedEnv callLog("OUTSIDE_CALL_LOG", folder.Native("calls.jsonl"));
  // With no global environment there is no centre to ask, so the name is guest.
  EXPECT_EQ(getUserFolderName(), "guest");  // no environment
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv().p;
  ASSERT_TRUE(env);
  EXPECT_EQ(getUserFolderName(), "guest");  // no centre
  // clang-format off
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "guest"},       {"../evil", "guest"}, {"..", "guest"},          {".", "guest"},
      {"a/b", "guest"},    {"a\\b", "guest"},    {std::string(65, 'x'), "guest"}, {"用户", "guest"},
      {"u_1.x@y-z", "u_1.x@y-z"}, {std::string(64, 'x'), std::string(64, 'x')},
  };
  // clang-format on
  for (const auto& [uid, expected] : cases) {
    // Rejected ids fall back to guest: empty, dot segments, slashes of either kind, more than 64
    // characters, non-ASCII. Letters, digits and _ . @ - up to 64 characters are used as given.
    SCOPED_TRACE(uid);
    CComPtr<CUidDataMgr> centre = new CUidDataMgr(uid);
    CGlobalEnv::SetMember(env->m_pDataMgr, centre);
    EXPECT_EQ(getUserFolderName().toStdString(), expected);
  }
  // The centre is detached before the environment is released and uninitialised.
  CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
  env.Release();
  CGlobalEnv::UninitGlobalEnv();
  // The user file lies under config/user/<folder name>/ with a fixed file name.
  EXPECT_TRUE(pkUserFormulaListPath("guest").endsWith("/config/user/guest/StockPkFormulaListUserSaved.xml"));
}

// The list the installation ships.
TEST(PkFormulaLists, TheInstallationListHoldsEveryItemOnce) {
  QVector<FormulaType> tree;
  bool highLight = true;
  // The list shipped with the installation, read like any default list.
  ASSERT_TRUE(loadPkListItemXml(QStringLiteral(PK_INSTALLED_FORMULA_LIST), tree, highLight));
  EXPECT_FALSE(highLight);
  std::set<int> expected;
  // clang-format off
  for (auto [from, to] : std::vector<std::pair<int, int>>{
           {10001, 10007}, {10015, 10022}, {10030, 10037}, {10042, 10047}, {10050, 10062}, {10070, 10076},
           {10080, 10089}, {10095, 10101}, {10110, 10115}, {10120, 10124}, {10130, 10134}, {10140, 10143},
           {10150, 10155}, {10160, 10162}})
    for (int id = from; id <= to; ++id) expected.insert(id);
  std::multiset<int> ids;
  int visible = 0;
  bool financeHasSubGroups = false;
  for (const FormulaType& type : tree) {
    // The finance group must hold its items only in sub-groups, with none directly.
    if (type.name == QStringLiteral("财务指标")) financeHasSubGroups = !type.subTypes.isEmpty() && type.items.isEmpty();
    QVector<FormulaItem> items = type.items;
    for (const FormulaSubType& sub : type.subTypes) items += sub.items;
    for (const FormulaItem& i : items) {
      SCOPED_TRACE(i.id);
      ids.insert(i.id);
      visible += i.visible;
      EXPECT_FALSE(i.name.isEmpty());
      EXPECT_FALSE(i.reqType.isEmpty());
      // Ids from 10070 are finance (3); 10034 and 10037 are both kinds (2); the listed quote ids
      // are 0; all others are normal (1).
      const bool finance = i.id >= 10070;
      const bool both = i.id == 10034 || i.id == 10037;
      const std::set<int> quote{10001, 10002, 10003, 10004, 10005, 10030, 10031, 10032, 10033, 10035, 10050, 10051};
      EXPECT_EQ(i.itemReqType, finance ? 3 : both ? 2 : quote.count(i.id) ? 0 : 1);
    }
  }
  // clang-format on
  EXPECT_TRUE(financeHasSubGroups);
  // Equal sets and equal sizes together mean each expected id appears exactly once.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected);
  EXPECT_EQ(ids.size(), expected.size());
  // The shipped defaults show between 10 and 15 items.
  EXPECT_GE(visible, 10);
  EXPECT_LE(visible, 15);
}

}  // namespace
