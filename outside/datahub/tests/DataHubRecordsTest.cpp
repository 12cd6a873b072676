// Saved comparisons in config\user\<user>\StockPkRecords.json: kept in order across a new
// centre, user ids that would lead elsewhere use "guest", a file that does not read (or a name
// that holds no regular file) is kept aside and never overwritten, and the store never writes
// a file it would refuse to read; and the receiver window's broadcast command reaching the Qt
// layer's bus once the loop turns.
#include <QRegularExpression>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "DataHubTestSupport.h"
#include "FrameKit.h"
#include "testsupport/ProcessMemory.h"

namespace datahub_test {
namespace {

constexpr long long kStoreBound = 2LL << 20;  // the most the store reads

class DataHubRecords : public CHubTest {
 protected:
  void SetUp() override {
    CHubTest::SetUp();
    m_install.Lay(SampleStocks(), MakeIni("http://127.0.0.1:9", {}));
    MakeCentre();
  }
  static StockPkRecord Record(const std::vector<_STOCK_DEFINE>& stocks) {
    StockPkRecord record;
    record.vecStock = stocks;
    return record;
  }
  // The files below config\user, relative to it.
  std::set<std::string> UserFiles() const {
    std::set<std::string> files;
    const std::filesystem::path root = m_install.Native("config/user");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
  }
  std::vector<std::string> Uuids() {
    std::vector<StockPkRecord> records;
    EXPECT_TRUE(m_centre->GetAllStockPkRecords(records));
    std::vector<std::string> uuids;
    for (const StockPkRecord& record : records) uuids.push_back(record.strUuid);
    return uuids;
  }
};

TEST_F(DataHubRecords, RecordsKeepTheirOrderAcrossANewCentre) {
  CDataHubControl(m_centre).SetLogonUid("trader_01");
  std::vector<StockPkRecord> added = {Record({Stock("600000", 1), Stock("000001", 0)}), Record({Stock("600519", 1)}),
                                      Record({Stock("300750", 0), Stock("830799", 0), Stock("688981", 1)})};
  for (StockPkRecord& record : added) {
    ASSERT_TRUE(m_centre->AddStockPkRecord(record));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(QString::fromStdString(record.strUuid))
                    .hasMatch())
        << record.strUuid;
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                    .match(QString::fromStdString(record.strTime))
                    .hasMatch())
        << record.strTime;
  }
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 3);
  StockPkRecord changed = added[1];
  changed.vecStock = {Stock("600519", 1), Stock("000858", 0)};
  EXPECT_TRUE(m_centre->UpdateStockPkRecord(changed));
  EXPECT_TRUE(m_centre->DeleteStockPkRecord(added[0].strUuid));
  EXPECT_FALSE(m_centre->DeleteStockPkRecord(added[0].strUuid));
  EXPECT_FALSE(m_centre->IsExistStockPkRecord(added[0].strUuid));
  EXPECT_TRUE(m_centre->IsExistStockPkRecord(added[2].strUuid));
  StockPkRecord unknown = Record({Stock("600000", 1)});
  unknown.strUuid = "no-such-record";
  EXPECT_FALSE(m_centre->UpdateStockPkRecord(unknown));

  DropCentre();
  MakeCentre();
  CDataHubControl(m_centre).SetLogonUid("trader_01");
  std::vector<StockPkRecord> records;
  ASSERT_TRUE(m_centre->GetAllStockPkRecords(records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].strUuid, added[1].strUuid);
  EXPECT_EQ(records[0].vecStock, changed.vecStock);
  EXPECT_EQ(records[1].strUuid, added[2].strUuid);
  EXPECT_EQ(records[1].vecStock, added[2].vecStock);
  EXPECT_EQ(records[1].strTime, added[2].strTime);
  EXPECT_EQ(UserFiles(), std::set<std::string>{"trader_01/StockPkRecords.json"});

  // Another user has records of their own.
  CDataHubControl(m_centre).SetLogonUid("trader_02");
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 0);
}

TEST_F(DataHubRecords, UserIdsThatNameNoPlainFolderUseGuest) {
  struct Case {
    std::string uid;
    std::string folder;
  };
  const Case cases[] = {{"", "guest"},
                        {"../evil", "guest"},
                        {"..", "guest"},
                        {".", "guest"},
                        {"a/b", "guest"},
                        {"a\\b", "guest"},
                        {"名字", "guest"},
                        {std::string(65, 'u'), "guest"},
                        {"user.name@corp-1_x", "user.name@corp-1_x"},
                        {std::string(64, 'u'), std::string(64, 'u')}};
  CDataHubControl control(m_centre);
  for (const Case& c : cases) {
    control.SetLogonUid(c.uid);
    StockPkRecord record = Record({Stock("600000", 1)});
    ASSERT_TRUE(m_centre->AddStockPkRecord(record)) << c.uid;
    EXPECT_TRUE(std::filesystem::exists(m_install.Native("config/user/" + c.folder + "/StockPkRecords.json"))) << c.uid;
  }
  EXPECT_EQ(UserFiles(), (std::set<std::string>{"guest/StockPkRecords.json", "user.name@corp-1_x/StockPkRecords.json",
                                                std::string(64, 'u') + "/StockPkRecords.json"}));
  EXPECT_FALSE(std::filesystem::exists(m_install.Native("config/evil")));
  control.SetLogonUid("../evil");
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 8);  // all the guest's
}

TEST_F(DataHubRecords, AFileThatDoesNotReadIsKeptAsideAndNeverOverwritten) {
  const std::string file = m_install.Native("config/user/guest/StockPkRecords.json");
  std::filesystem::create_directories(m_install.Native("config/user/guest"));
  const std::string bad[] = {"{\"records\": [{\"uuid\": \"a\", \"time\": ",
                             R"({"records":[{"uuid":"","time":"x","stocks":[]}]})"};
  for (const std::string& bytes : bad) {
    m_install.Write("config/user/guest/StockPkRecords.json", bytes);
    std::vector<StockPkRecord> records = {Record({Stock("1", 1)})};
    EXPECT_TRUE(m_centre->GetAllStockPkRecords(records));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // Both are kept, each under a name of its own, byte for byte.
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(m_install.Native("config/user/guest")))
    kept.insert(ReadFile(entry.path().string()));
  EXPECT_EQ(kept, (std::set<std::string>{bad[0], bad[1]}));

  StockPkRecord record = Record({Stock("600000", 1)});
  EXPECT_TRUE(m_centre->AddStockPkRecord(record));
  EXPECT_EQ(Uuids(), std::vector<std::string>{record.strUuid});
  EXPECT_EQ(UserFiles().size(), 3u);
}

// The store holds at most the 100 records the dialog allows. A file of more, or one larger
// than any 100 records can be (73 MB of them took the dialog seconds and a gigabyte to read),
// is kept aside unread and the user starts over; a full store refuses one more.
TEST_F(DataHubRecords, AFileOfMoreRecordsThanTheDialogAllowsIsKeptAsideAndAFullStoreRefusesMore) {
  auto records = [](int count, const std::string& text) {
    std::string json = "{\"records\": [";
    for (int i = 0; i < count; ++i)
      json += std::string(i ? "," : "") + "{\"uuid\": \"u" + std::to_string(i) +
              "\", \"time\": \"2025-11-14 15:30:00\", \"stocks\": [{\"code\": \"600000\", \"market\": 1}]" +
              (text.empty() ? "" : ", \"text\": \"" + text + "\"") + "}";
    return json + "]}";
  };
  const std::string folder = "config/user/guest/";
  const struct {
    const char* what;
    std::string bytes;
  } tooMany[] = {
      {"101 records", records(101, "")},
      {"over 2 MiB in few records", records(3, std::string(1 << 20, 'x'))},
      {"a large file", records(30000, "")},
      {"a record of more stocks than a comparison holds",
       R"({"records":[{"uuid":"six","time":"2025-11-14 15:30:00","stocks":[{"code":"600000","market":1},)"
       R"({"code":"600036","market":1},{"code":"600519","market":1},{"code":"000001","market":0},)"
       R"({"code":"000858","market":0},{"code":"300750","market":0}]}]})"},
  };
  const long long peakBefore = testsupport::PeakResidentBytes();
  for (const auto& c : tooMany) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(m_install.Native("config/user"));
    m_install.Write(folder + "StockPkRecords.json", c.bytes);
    EXPECT_EQ(m_centre->GetStockPkRecordCount(), 0);
    EXPECT_FALSE(m_install.Exists(folder + "StockPkRecords.json"));
    const std::set<std::string> files = UserFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadFile(m_install.Native("config/user/" + *files.begin())), c.bytes);  // kept whole
  }
  EXPECT_LT(testsupport::PeakResidentBytes() - peakBefore, (64LL << 20) + testsupport::kSanitizerSlackBytes);

  // 100 records read; the 101st is refused and the file stays as it was.
  std::filesystem::remove_all(m_install.Native("config/user"));
  m_install.Write(folder + "StockPkRecords.json", records(100, ""));
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 100);
  StockPkRecord one = Record({Stock("600036", 1)});
  EXPECT_FALSE(m_centre->AddStockPkRecord(one));
  EXPECT_EQ(ReadFile(m_install.Native(folder + "StockPkRecords.json")), records(100, ""));
  ASSERT_TRUE(m_centre->DeleteStockPkRecord("u7"));
  EXPECT_TRUE(m_centre->AddStockPkRecord(one));
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 100);
  EXPECT_EQ(Uuids().back(), one.strUuid);
}

// The store reads at most 2 MiB and writes compact JSON it has checked against that bound and
// read back: a change that would pass the bound, or a record the store would not read (more
// stocks than a comparison's five), is refused and the file stays byte for byte.
TEST_F(DataHubRecords, TheStoreNeverWritesAFileItWouldRefuseToRead) {
  const std::string folder = "config/user/guest/";
  const std::string file = folder + "StockPkRecords.json";
  // 99 records, each with a text, in the store's own compact form, `under` bytes below the bound.
  auto nearTheBound = [](long long under) {
    auto record = [](int i, size_t text) {
      return "{\"stocks\":[{\"code\":\"600000\",\"market\":1}],\"text\":\"" + std::string(text, 'x') +
             "\",\"time\":\"2025-11-14 15:30:00\",\"uuid\":\"u" + std::to_string(i) + "\"}";
    };
    std::string json = "{\"records\":[";
    for (int i = 0; i < 99; ++i) json += (i ? "," : "") + record(i, 20000);
    json += "]}";
    const long long room = kStoreBound - under - static_cast<long long>(json.size());
    json.replace(json.find(std::string(20000, 'x')), 20000, std::string(20000 + room, 'x'));
    return json;
  };
  const std::vector<_STOCK_DEFINE> six = {Stock("600000", 1), Stock("600036", 1), Stock("600519", 1),
                                          Stock("000001", 0), Stock("000858", 0), Stock("300750", 0)};
  StockPkRecord added = Record({Stock("600036", 1)});

  // 4 KiB below the bound there is room for one more record, written compact.
  m_install.Write(file, nearTheBound(4096));
  ASSERT_EQ(ReadFile(m_install.Native(file)).size(), static_cast<size_t>(kStoreBound - 4096));
  ASSERT_TRUE(m_centre->AddStockPkRecord(added));
  const std::string written = ReadFile(m_install.Native(file));
  EXPECT_LE(static_cast<long long>(written.size()), kStoreBound);
  EXPECT_EQ(written.find('\n'), std::string::npos);
  EXPECT_EQ(written.find("  "), std::string::npos);
  const std::vector<std::string> uuids = Uuids();
  ASSERT_EQ(uuids.size(), 100u);
  EXPECT_EQ(uuids.back(), added.strUuid);

  // A few bytes below it, no record fits: refused, and so is an update that grows a record.
  m_install.Write(file, nearTheBound(16));
  const std::string full = ReadFile(m_install.Native(file));
  StockPkRecord more = Record({Stock("600519", 1)});
  EXPECT_FALSE(m_centre->AddStockPkRecord(more));
  StockPkRecord grown = Record({Stock("600000", 1), Stock("600036", 1)});
  grown.strUuid = "u3";
  grown.strReserved = std::string(20000, 'x');  // its text kept
  EXPECT_FALSE(m_centre->UpdateStockPkRecord(grown));
  EXPECT_TRUE(ReadFile(m_install.Native(file)) == full);  // (2 MiB: not printed)
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 99);
  StockPkRecord same = Record({Stock("600519", 1)});  // as long as before: fits
  same.strUuid = "u3";
  same.strReserved = grown.strReserved;
  EXPECT_TRUE(m_centre->UpdateStockPkRecord(same));
  EXPECT_EQ(m_centre->GetStockPkRecordCount(), 99);

  // Six stocks would not read back: neither added nor put into a record.
  std::filesystem::remove_all(m_install.Native("config/user"));
  StockPkRecord kept = Record({Stock("600000", 1)});
  ASSERT_TRUE(m_centre->AddStockPkRecord(kept));
  const std::string one = ReadFile(m_install.Native(file));
  StockPkRecord tooMany = Record(six);
  EXPECT_FALSE(m_centre->AddStockPkRecord(tooMany));
  tooMany.strUuid = kept.strUuid;
  EXPECT_FALSE(m_centre->UpdateStockPkRecord(tooMany));
  EXPECT_EQ(ReadFile(m_install.Native(file)), one);
  EXPECT_EQ(Uuids(), std::vector<std::string>{kept.strUuid});
}

// What stands at the records file's name is read only when it is a regular file: a link to an
// endless device, a FIFO, a folder or a link to a FIFO is never read (nor waited on), counts as
// a file that does not read and is moved aside as it is, whatever it points at untouched; a
// link to a regular file reads, and is written through, as before.
TEST_F(DataHubRecords, ANameThatHoldsNoRegularFileIsMovedAsideUnreadAndWhatItNamesStays) {
  const std::string guest = m_install.Native("config/user/guest");
  const std::string name = guest + "/StockPkRecords.json";
  const std::string elsewhere = m_install.Native("elsewhere");
  std::filesystem::create_directories(elsewhere);
  const struct {
    const char* what;
    std::function<void()> lay;
    std::function<bool(const std::string&)> same;  // what was laid, at the name it was moved to
  } cases[] = {
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", name); },
       [](const std::string& at) { return std::filesystem::read_symlink(at) == "/dev/zero"; }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); },
       [](const std::string& at) { return std::filesystem::is_fifo(at); }},
      {"a folder",
       [&] {
         std::filesystem::create_directories(name);
         testsupport::WriteFile(name + "/inside.txt", "kept");
       },
       [](const std::string& at) { return ReadFile(at + "/inside.txt") == "kept"; }},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(mkfifo((elsewhere + "/fifo").c_str(), 0600), 0);
         std::filesystem::create_symlink(elsewhere + "/fifo", name);
       },
       [&](const std::string& at) {
         return std::filesystem::read_symlink(at) == elsewhere + "/fifo" &&
                std::filesystem::is_fifo(elsewhere + "/fifo");
       }},
  };
  const long long peakBefore = testsupport::PeakResidentBytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(m_install.Native("config/user"));
    std::filesystem::create_directories(guest);
    c.lay();
    // On a thread of its own, so that a read that waits fails the test instead of holding it.
    std::future<std::pair<bool, size_t>> listed = std::async(std::launch::async, [&] {
      std::vector<StockPkRecord> records = {Record({Stock("1", 1)})};
      const bool ok = m_centre->GetAllStockPkRecords(records);
      return std::make_pair(ok, records.size());
    });
    ASSERT_EQ(listed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(listed.get(), std::make_pair(true, size_t{0}));
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(guest)) aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(aside[0].find("StockPkRecords.json.corrupt-"), std::string::npos) << aside[0];
    EXPECT_TRUE(c.same(aside[0]));

    StockPkRecord record = Record({Stock("600000", 1)});
    EXPECT_TRUE(m_centre->AddStockPkRecord(record));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name)));
    EXPECT_EQ(Uuids(), std::vector<std::string>{record.strUuid});
  }
  EXPECT_LT(testsupport::PeakResidentBytes() - peakBefore, (64LL << 20) + testsupport::kSanitizerSlackBytes);

  // A link to a regular file is read, and written, through.
  std::filesystem::remove_all(m_install.Native("config/user"));
  std::filesystem::create_directories(guest);
  StockPkRecord record = Record({Stock("600000", 1)});
  ASSERT_TRUE(m_centre->AddStockPkRecord(record));
  std::filesystem::rename(name, elsewhere + "/records.json");
  std::filesystem::create_symlink(elsewhere + "/records.json", name);
  EXPECT_EQ(Uuids(), std::vector<std::string>{record.strUuid});
  StockPkRecord second = Record({Stock("600036", 1)});
  ASSERT_TRUE(m_centre->AddStockPkRecord(second));
  EXPECT_TRUE(std::filesystem::is_symlink(name));
  EXPECT_NE(ReadFile(elsewhere + "/records.json").find(second.strUuid), std::string::npos);
}

TEST_F(DataHubRecords, TheReceiverWindowsBroadcastCommandReachesTheBusWhenTheLoopTurns) {
  CBroadcastReceiver bus({10028});
  auto* view = dynamic_cast<CViewManager*>(m_centre->GetReceiverWnd());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(m_centre->GetReceiverWnd(), view);  // one window
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_EQ(m_env->m_hWorkspaceHostWnd, nullptr);  // no workspace of the client

  EXPECT_TRUE(view->PostBroadcastCommand(10028, 1));
  EXPECT_TRUE(view->PostBroadcastCommand(10028, 0));
  EXPECT_TRUE(bus.received.empty());  // posted, not sent
  ASSERT_TRUE(testsupport::PumpUntil([&] { return bus.received.size() == 2; }));
  const std::vector<std::pair<int, qint64>> expected = {{10028, 1}, {10028, 0}};
  EXPECT_EQ(bus.received, expected);

  // The window ends with the centre.
  const HWND window = view->m_hWnd;
  DropCentre();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace datahub_test
