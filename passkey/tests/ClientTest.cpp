/*
 * Exercises Client end to end against a webauthn.dll found through the PLATFORM_SYSTEM_DIR
 * setting. That library is steered by the control file named in WEBAUTHN_TEST_CONTROL and keeps
 * its keys in the store named in WEBAUTHN_STORE. The fixture gives each test a fresh temporary
 * folder for both and restores the settings afterwards. Results are checked as a relying party
 * would, through VerifyRegistration and VerifyAssertion, and statuses are compared as code and
 * HRESULT pairs. One test also reads the store to check its permissions and that no private scalar
 * appears in any output.
 */
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RelyingParty.h"
#include "passkey/Client.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace quokka::webauthn;

namespace {

// Written as numbers so the expectations compare directly with what the client returns;
// kModNotFound equals the client's own constant.
constexpr HRESULT kModNotFound = static_cast<HRESULT>(0x8007007E);
constexpr HRESULT kBadExeFormat = static_cast<HRESULT>(0x800700C1);
constexpr HRESULT kProcNotFound = static_cast<HRESULT>(0x8007007F);
constexpr HRESULT kOldWinVersion = static_cast<HRESULT>(0x8007047E);
constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80070032);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80090011);
constexpr HRESULT kExists = static_cast<HRESULT>(0x8009000F);

const std::string kRpId = "broker.example.com";
const std::string kCreateClientData =
    R"({"type":"webauthn.create","challenge":"Y2hhbGxlbmdl","origin":"https://broker.example.com"})";
const std::string kGetClientData =
    R"({"type":"webauthn.get","challenge":"c2lnbi1pbg","origin":"https://broker.example.com"})";
const std::string kDiscoverableWithCredProps =
    R"({"authenticatorSelection":{"residentKey":"required"},"extensions":{"credProps":true}})";

::testing::AssertionResult Is(const Status& status, int code, HRESULT hr) {
  // Both parts must match; a failure prints the code in decimal and the HRESULT in hex.
  if (status.code == code && status.hr == hr) return ::testing::AssertionSuccess();
  std::ostringstream text;
  text << "status {" << status.code << ", 0x" << std::hex << static_cast<uint32_t>(status.hr) << "}, expected {"
       << std::dec << code << ", 0x" << std::hex << static_cast<uint32_t>(hr) << "}";
  return ::testing::AssertionFailure() << text.str();
}

// Each test gets its own folder for the credential store and the control file, and points
// the system folder at the authenticator build it wants.
class PasskeyClient : public ::testing::Test {
 protected:
  // Every test starts with an existing, empty control file.
  void SetUp() override { Control(""); }

  // Put back with the rest of the environment when the test ends.
  void UseSystemFolder(const fs::path& folder) { setenv("PLATFORM_SYSTEM_DIR", folder.c_str(), 1); }
  // The temporary stream truncates and closes within the statement, so each call replaces all
  // earlier settings before the next client call.
  void Control(const std::string& text) { std::ofstream(m_dir / "control.ini") << text; }

  // The default options ask for a discoverable credential and for credProps.
  static RegistrationRequest Registration(const std::string& options = kDiscoverableWithCredProps) {
    RegistrationRequest r;
    r.rpId = kRpId;
    r.rpName = "\xe8\xaf\x81\xe5\x88\xb8 Broker";  // 证券
    r.userId = {0x75, 0x30, 0x01, 0xff};
    r.userName = "zhang.san";
    r.userDisplayName = "\xe5\xbc\xa0\xe4\xb8\x89";  // 张三
    r.clientDataJson = kCreateClientData;
    r.optionsJson = options;
    r.timeoutMilliseconds = 60000;
    return r;
  }
  // No allow list by default, so only discoverable credentials can answer.
  static AssertionRequest Assertion(std::vector<std::vector<unsigned char>> allow = {}) {
    AssertionRequest a;
    a.rpId = kRpId;
    a.clientDataJson = kGetClientData;
    a.allowCredentialIds = std::move(allow);
    a.timeoutMilliseconds = 60000;
    return a;
  }

  // Registers through the client and checks the result as the relying party would.
  REGISTERED_KEY Register(const Client& client, const std::string& options = kDiscoverableWithCredProps) {
    std::string json;
    REGISTERED_KEY key;
    // EXPECT rather than ASSERT, so a key is still returned and the test goes on.
    EXPECT_TRUE(Is(client.MakeCredential(Registration(options), nullptr, json), 0, 0));
    EXPECT_TRUE(VerifyRegistration(json, kRpId, kCreateClientData, key)) << json;
    return key;
  }

  // Members are initialised in declaration order: the folder first, then the paths taken from it,
  // then the settings that use those paths.
  testsupport::CTempFolder m_temp{"passkey-client"};
  const fs::path m_dir = m_temp.Path();
  const fs::path m_store = m_dir / "profile" / "webauthn" / "credentials";
  testsupport::CScopedEnv m_storeSetting{"WEBAUTHN_STORE", m_store.string()};
  testsupport::CScopedEnv m_controlSetting{"WEBAUTHN_TEST_CONTROL", (m_dir / "control.ini").string()};
  testsupport::CScopedEnv m_systemFolder{"PLATFORM_SYSTEM_DIR", SUITE_BIN_DIR};
};

enum class Folder { Bin, Empty, NotALibrary, WithoutFreeAssertion, WithoutDelete };

TEST_F(PasskeyClient, BindingDecidesCapabilitiesAndEveryCallAnswersWithThem) {
  struct Case {
    const char* name;
    Folder folder;
    const char* control;
    Capabilities capabilities;
    Status status;  // what every operation answers
  } cases[] = {
      {"library missing", Folder::Empty, "", {1, 0, 0, kModNotFound}, {1, kModNotFound}},
      {"not a loadable library", Folder::NotALibrary, "", {1, 0, 0, kBadExeFormat}, {1, kBadExeFormat}},
      {"required entry missing", Folder::WithoutFreeAssertion, "", {2, 0, 0, kProcNotFound}, {2, kProcNotFound}},
      {"API version 1", Folder::Bin, "api_version=1", {3, 1, 0, kOldWinVersion}, {3, kOldWinVersion}},
      {"API version 0", Folder::Bin, "api_version=0", {3, 0, 0, kOldWinVersion}, {3, kOldWinVersion}},
      {"no platform authenticator", Folder::Bin, "available=0", {4, 4, 0, kNotSupported}, {4, kNotSupported}},
      {"availability query fails", Folder::Bin, "availability_hr=0x80004005", {5, 4, 0, kFail}, {6, kFail}},
      {"API version 2 is enough", Folder::Bin, "api_version=2", {0, 2, 1, 0}, {0, 0}},
      {"everything there", Folder::Bin, "", {0, 4, 1, 0}, {0, 0}},
      {"optional entry missing", Folder::WithoutDelete, "", {0, 3, 1, 0}, {0, 0}},
  };
  // An empty folder for a missing library, and one holding a file with the library's name that
  // cannot be loaded.
  fs::create_directories(m_dir / "empty");
  fs::create_directories(m_dir / "text");
  std::ofstream(m_dir / "text" / "webauthn.dll") << "MZ this is no library\n";

  // A new Client per case, because binding happens only in its constructor.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.folder) {
      case Folder::Bin: UseSystemFolder(SUITE_BIN_DIR); break;
      case Folder::Empty: UseSystemFolder(m_dir / "empty"); break;
      case Folder::NotALibrary: UseSystemFolder(m_dir / "text"); break;
      case Folder::WithoutFreeAssertion: UseSystemFolder(fs::path(WEBAUTHN_VARIANTS_DIR) / "no-free-assertion"); break;
      case Folder::WithoutDelete: UseSystemFolder(fs::path(WEBAUTHN_VARIANTS_DIR) / "no-delete"); break;
    }
    Control(c.control);
    Client client;
    // Capabilities are {state, apiVersion, platformAuthenticatorAvailable, hr}; the table shows
    // state 5, a failed availability query, answered by operations as status 6 with that query's
    // HRESULT.
    Capabilities caps = client.GetCapabilities();
    EXPECT_EQ(caps.state, c.capabilities.state);
    EXPECT_EQ(caps.apiVersion, c.capabilities.apiVersion);
    EXPECT_EQ(caps.platformAuthenticatorAvailable, c.capabilities.platformAuthenticatorAvailable);
    EXPECT_EQ(static_cast<uint32_t>(caps.hr), static_cast<uint32_t>(c.capabilities.hr));
    // Bound clients are exercised by the other tests.
    if (c.status.code == 0) continue;

    // Starting from "stale" shows that a failed call empties the output.
    std::string json = "stale";
    EXPECT_TRUE(Is(client.MakeCredential(Registration(), nullptr, json), c.status.code, c.status.hr));
    EXPECT_EQ(json, "");
    json = "stale";
    EXPECT_TRUE(Is(client.GetAssertion(Assertion(), nullptr, json), c.status.code, c.status.hr));
    EXPECT_EQ(json, "");
    EXPECT_TRUE(Is(client.DeletePlatformCredential({1, 2, 3}), c.status.code, c.status.hr));
  }
}

TEST_F(PasskeyClient, DeletionWithoutTheOptionalEntryIsRefusedBeforeTheIdIsLookedAt) {
  UseSystemFolder(fs::path(WEBAUTHN_VARIANTS_DIR) / "no-delete");
  Client client;
  // An empty id and a valid one get the same answer, because the entry point is checked first.
  EXPECT_TRUE(Is(client.DeletePlatformCredential({}), 6, kNotSupported));
  EXPECT_TRUE(Is(client.DeletePlatformCredential({1}), 6, kNotSupported));
  // Creating and using passkeys does not need it.
  REGISTERED_KEY key = Register(client);
  std::string json;
  VERIFIED_ASSERTION verified;
  EXPECT_TRUE(Is(client.GetAssertion(Assertion({key.credentialId}), nullptr, json), 0, 0));
  EXPECT_TRUE(VerifyAssertion(json, kRpId, kGetClientData, key, verified));
}

TEST_F(PasskeyClient, BadArgumentsAreRefusedWithoutAskingTheSystem) {
  // Were the system asked, these calls would fail with E_FAIL instead.
  Control("make_credential_hr=0x80004005\nget_assertion_hr=0x80004005\ndelete_hr=0x80004005\n");
  Client client;
  std::string json = "stale";
  // Proves the control file is in effect, so the InvalidArgument answers below can only come from
  // the client's own checks.
  ASSERT_TRUE(Is(client.MakeCredential(Registration(), nullptr, json), 6, kFail));

  const std::vector<std::pair<const char*, std::function<void(RegistrationRequest&)>>> registrations = {
      {"empty rpId", [](RegistrationRequest& r) { r.rpId.clear(); }},
      {"empty rpName", [](RegistrationRequest& r) { r.rpName.clear(); }},
      {"empty userId", [](RegistrationRequest& r) { r.userId.clear(); }},
      {"empty userName", [](RegistrationRequest& r) { r.userName.clear(); }},
      {"empty userDisplayName", [](RegistrationRequest& r) { r.userDisplayName.clear(); }},
      {"empty clientDataJson", [](RegistrationRequest& r) { r.clientDataJson.clear(); }},
      {"one empty excluded id",
       [](RegistrationRequest& r) {
         // The middle id is empty, so the whole list is refused.
         r.excludeCredentialIds = {{1, 2}, {}, {3}};
       }},
      {"rpName not UTF-8", [](RegistrationRequest& r) { r.rpName = "Broker \xff"; }},
      {"userName with a surrogate half", [](RegistrationRequest& r) { r.userName = "a\xed\xa0\x80"; }},
      {"userDisplayName cut inside a character", [](RegistrationRequest& r) { r.userDisplayName = "\xe5\xbc"; }},
      {"rpId with a NUL",
       [](RegistrationRequest& r) { r.rpId = std::string("evil.example\0.broker.example.com", 32); }},
  };
  // The NUL case is built with an explicit length of 32, so the NUL and the text after it stay in
  // the string.
  for (const auto& [name, change] : registrations) {
    // Each case starts from a valid request and changes one field.
    RegistrationRequest r = Registration();
    change(r);
    json = "stale";
    EXPECT_TRUE(Is(client.MakeCredential(r, nullptr, json), 5, kInvalidArg)) << name;
    EXPECT_EQ(json, "") << name;
  }

  const std::vector<std::pair<const char*, std::function<void(AssertionRequest&)>>> assertions = {
      {"empty rpId", [](AssertionRequest& a) { a.rpId.clear(); }},
      {"empty clientDataJson", [](AssertionRequest& a) { a.clientDataJson.clear(); }},
      {"one empty allowed id",
       [](AssertionRequest& a) {
         // One empty entry refuses the list even though the other entry is fine.
         a.allowCredentialIds = {{7}, {}};
       }},
      {"rpId not UTF-8", [](AssertionRequest& a) { a.rpId = "broker.\xc0\xaf.com"; }},
  };
  for (const auto& [name, change] : assertions) {
    AssertionRequest a = Assertion();
    change(a);
    json = "stale";
    EXPECT_TRUE(Is(client.GetAssertion(a, nullptr, json), 5, kInvalidArg)) << name;
    EXPECT_EQ(json, "") << name;
  }
  // The default library has the delete entry, so here the empty id itself is what gets refused.
  EXPECT_TRUE(Is(client.DeletePlatformCredential({}), 5, kInvalidArg));
  // The store was never created, so no call reached the authenticator.
  EXPECT_FALSE(fs::exists(m_store)) << "nothing reached the store";
}

TEST_F(PasskeyClient, SystemFailuresAndIncompleteResultsLeaveNoJson) {
  Client client;
  // The incomplete cases below depend on the control file alone.
  REGISTERED_KEY key = Register(client);
  enum Op { Make, Get, Delete };
  struct Case {
    const char* control;
    Op op;
    Status status;
  } cases[] = {
      {"make_credential_hr=0x800704C7", Make, {6, kCancelled}},  // the user cancelled
      {"get_assertion_hr=0x800704C7", Get, {6, kCancelled}},
      {"delete_hr=0x80070005", Delete, {6, kAccessDenied}},
      {"delete_hr=1", Delete, {0, 0}},  // S_FALSE is no failure
      {"incomplete=record", Make, {7, kUnexpected}},
      {"incomplete=credential_id", Make, {7, kUnexpected}},
      {"incomplete=attestation_object", Make, {7, kUnexpected}},
      {"incomplete=record", Get, {7, kUnexpected}},
      {"incomplete=credential_id", Get, {7, kUnexpected}},
      {"incomplete=authenticator_data", Get, {7, kUnexpected}},
      {"incomplete=signature", Get, {7, kUnexpected}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    // One client serves every case; only the control file changes between them.
    Control(c.control);
    std::string json = "stale";
    switch (c.op) {
      case Make:
        EXPECT_TRUE(Is(client.MakeCredential(Registration(), nullptr, json), c.status.code, c.status.hr));
        break;
      case Get: EXPECT_TRUE(Is(client.GetAssertion(Assertion(), nullptr, json), c.status.code, c.status.hr)); break;
      case Delete: EXPECT_TRUE(Is(client.DeletePlatformCredential({9, 9}), c.status.code, c.status.hr)); break;
    }
    // DeletePlatformCredential has no JSON output to check.
    if (c.op != Delete) {
      EXPECT_EQ(json, "");
    }
  }
}

// The private scalar of every stored key.
std::vector<std::vector<uint8_t>> StoredPrivateScalars(const fs::path& store) {
  // Each line after the header holds whitespace-separated fields, the sixth a hex-encoded DER
  // private key. Keys that fail to parse are skipped, and each scalar is left-padded to 32 bytes
  // so it can be searched for byte for byte.
  std::vector<std::vector<uint8_t>> scalars;
  std::ifstream in(store);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string f[6];
    for (auto& field : f) fields >> field;
    std::vector<uint8_t> der;
    // Reads pairs of hex digits; a trailing odd digit is dropped.
    for (size_t i = 0; i + 1 < f[5].size(); i += 2)
      der.push_back(static_cast<uint8_t>(std::stoi(f[5].substr(i, 2), nullptr, 16)));
    const unsigned char* p = der.data();
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size()));
    BIGNUM* priv = nullptr;
    if (key && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &priv)) {
      std::vector<uint8_t> scalar(32);
      BN_bn2binpad(priv, scalar.data(), 32);
      scalars.push_back(scalar);
    }
    // Both free calls accept null, so a key that failed to parse goes through the same cleanup.
    BN_free(priv);
    EVP_PKEY_free(key);
  }
  return scalars;
}

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  // True when `needle` appears as one contiguous run.
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST_F(PasskeyClient, RegistrationThenAssertionVerifyAtTheRelyingParty) {
  Client client;
  std::string registration;
  ASSERT_TRUE(Is(client.MakeCredential(Registration(), nullptr, registration), 0, 0));
  REGISTERED_KEY key;
  ASSERT_TRUE(VerifyRegistration(registration, kRpId, kCreateClientData, key)) << registration;
  // The default options ask for a resident key, and the attestation record reports one, so rk is
  // true.
  EXPECT_NE(registration.find(R"("clientExtensionResults":{"credProps":{"rk":true}}})"), std::string::npos);

  // A discoverable credential signs in without an allow list and names its user; with an
  // allow list the same; the counter grows with every signature.
  uint32_t lastCount = key.signCount;
  // No allow list, the exact id, and an unknown id ahead of the real one.
  std::vector<std::vector<std::vector<unsigned char>>> allowLists = {
      {}, {key.credentialId}, {{1, 2, 3}, key.credentialId}};
  std::vector<std::string> outputs = {registration};
  for (const auto& allow : allowLists) {
    std::string json;
    ASSERT_TRUE(Is(client.GetAssertion(Assertion(allow), nullptr, json), 0, 0));
    VERIFIED_ASSERTION verified;
    EXPECT_TRUE(VerifyAssertion(json, kRpId, kGetClientData, key, verified)) << json;
    EXPECT_GT(verified.signCount, lastCount);
    lastCount = verified.signCount;
    EXPECT_TRUE(verified.hasUserHandle);
    // The user handle is the userId from the registration request.
    EXPECT_EQ(verified.userHandle, Registration().userId);
    outputs.push_back(json);
  }

  // Another relying party does not see the credential.
  AssertionRequest elsewhere = Assertion();
  elsewhere.rpId = "other.example.com";
  std::string json = "stale";
  // kNotFound (NTE_NOT_FOUND): a credential registered for one relying party is not offered to
  // another.
  EXPECT_TRUE(Is(client.GetAssertion(elsewhere, nullptr, json), 6, kNotFound));

  // The store is the owner's alone, and no private key leaves it.
  struct stat st {};
  ASSERT_EQ(stat(m_store.c_str(), &st), 0);
  // Only the owner may read and write the store file, and only the owner may enter its folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(m_store.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto scalars = StoredPrivateScalars(m_store);
  ASSERT_EQ(scalars.size(), 1u);
  for (const auto& out : outputs) {
    // The raw JSON text is checked first, then each quoted value after decoding.
    EXPECT_FALSE(Contains({out.begin(), out.end()}, scalars[0]));
    // Every base64url value, decoded.
    for (size_t q = out.find(":\""); q != std::string::npos; q = out.find(":\"", q + 1)) {
      // From each `:"` the value runs to the next quote; base64url values contain no quotes.
      size_t end = out.find('"', q + 2);
      EXPECT_FALSE(Contains(Base64UrlDecode(out.substr(q + 2, end - q - 2)), scalars[0]));
    }
  }
}

TEST_F(PasskeyClient, CredentialThatIsNotDiscoverableNeedsAnAllowListAndHasNoUserHandle) {
  Client client;
  // Options without residentKey, so the credential is not discoverable.
  REGISTERED_KEY key = Register(client, R"({"extensions":{"credProps":true}})");

  std::string json;
  // Without an allow list the authenticator has nothing to offer.
  EXPECT_TRUE(Is(client.GetAssertion(Assertion(), nullptr, json), 6, kNotFound));
  ASSERT_TRUE(Is(client.GetAssertion(Assertion({key.credentialId}), nullptr, json), 0, 0));
  VERIFIED_ASSERTION verified;
  EXPECT_TRUE(VerifyAssertion(json, kRpId, kGetClientData, key, verified));
  EXPECT_FALSE(verified.hasUserHandle);
  // The member is absent from the text, not present and empty.
  EXPECT_EQ(json.find("userHandle"), std::string::npos);

  // An excluded credential the authenticator already holds stops a second registration.
  RegistrationRequest again = Registration();
  // The unknown id comes first, showing that any match in the list is enough.
  again.excludeCredentialIds = {{5, 5, 5}, key.credentialId};
  json = "stale";
  EXPECT_TRUE(Is(client.MakeCredential(again, nullptr, json), 6, kExists));
  EXPECT_EQ(json, "");
}

TEST_F(PasskeyClient, ClientExtensionResultsFollowTheRequestAndTheRecordVersion) {
  struct Case {
    const char* options;
    const char* control;
    const char* extensions;
  } cases[] = {
      {R"({"authenticatorSelection":{"requireResidentKey":true},"extensions":{"credProps":true}})", "",
       R"({"credProps":{"rk":true}})"},
      {R"({"extensions":{"credProps" : true}})", "", R"({"credProps":{"rk":false}})"},
      {R"({"authenticatorSelection":{"residentKey": "required"},"extensions":{"credProps":true}})", "",
       R"({"credProps":{"rk":false}})"},
      {R"({"residentKey":"required","extensions":{"credProps":true}})", "attestation_version=3", "{}"},
      {R"({"residentKey":"required","extensions":{"credProps":false}})", "", "{}"},
      {"", "", "{}"},
  };
  // In order: requireResidentKey gives rk true; blanks around the colon still count for credProps;
  // "residentKey": "required" with a blank is not matched, so rk is false; a version 3 record or
  // credProps false gives {}; empty options give {}.
  Client client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Control(c.control);
    std::string json;
    ASSERT_TRUE(Is(client.MakeCredential(Registration(c.options), nullptr, json), 0, 0));
    // clientExtensionResults is the last member, so the expected text ends the JSON together with
    // the object's closing brace.
    std::string tail = std::string("\"clientExtensionResults\":") + c.extensions + "}";
    ASSERT_GE(json.size(), tail.size());
    EXPECT_EQ(json.substr(json.size() - tail.size()), tail);
  }
}

TEST_F(PasskeyClient, DeletedCredentialCannotSignAndDeletingTwiceSucceeds) {
  Client client;
  REGISTERED_KEY key = Register(client);
  // The deletion reaches the store, so the same id then has nothing to sign with.
  EXPECT_TRUE(Is(client.DeletePlatformCredential(key.credentialId), 0, 0));
  std::string json = "stale";
  EXPECT_TRUE(Is(client.GetAssertion(Assertion({key.credentialId}), nullptr, json), 6, kNotFound));
  EXPECT_EQ(json, "");
  // Deleting again and deleting an id never registered both succeed.
  EXPECT_TRUE(Is(client.DeletePlatformCredential(key.credentialId), 0, 0));
  EXPECT_TRUE(Is(client.DeletePlatformCredential({0xde, 0xad}), 0, 0));
}

TEST_F(PasskeyClient, MovedFromClientAnswersLibraryNotLoaded) {
  Client first;
  Client second(std::move(first));
  Capabilities caps = first.GetCapabilities();  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(caps.state, 1);
  EXPECT_EQ(caps.apiVersion, 0u);
  EXPECT_EQ(caps.platformAuthenticatorAvailable, 0);
  EXPECT_EQ(static_cast<uint32_t>(caps.hr), static_cast<uint32_t>(kModNotFound));
  // "kept" shows that a moved-from client returns before clearing the output.
  std::string json = "kept";
  EXPECT_TRUE(Is(first.MakeCredential(Registration(), nullptr, json), 1, kModNotFound));
  EXPECT_TRUE(Is(first.GetAssertion(Assertion(), nullptr, json), 1, kModNotFound));
  EXPECT_EQ(json, "kept");
  EXPECT_TRUE(Is(first.DeletePlatformCredential({1}), 1, kModNotFound));
  // The moved-to client holds the binding and works.
  REGISTERED_KEY key = Register(second);

  // Assigning a working client over a bound one frees the old binding and takes the new.
  UseSystemFolder(m_dir);  // no library here
  // m_dir holds no webauthn.dll, so this client ends binding in state 1.
  Client unbound;
  EXPECT_EQ(unbound.GetCapabilities().state, 1);
  // The unbound implementation is released and the bound one taken over; `second` is left null.
  unbound = std::move(second);
  EXPECT_EQ(unbound.GetCapabilities().state, 0);
  EXPECT_TRUE(Is(unbound.GetAssertion(Assertion({key.credentialId}), nullptr, json), 0, 0));
  Client& self = unbound;
  // A self-move through a reference; the self check keeps the binding in place.
  unbound = std::move(self);
  EXPECT_EQ(unbound.GetCapabilities().state, 0);
  // `second` was emptied by the earlier move.
  EXPECT_EQ(second.GetCapabilities().state, 1);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
