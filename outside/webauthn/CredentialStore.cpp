/*
 * Keeps credentials in a text file: a header line, then one line per credential with six
 * space-separated fields. The fields are hex id, rpId, user handle ("-" when empty), the
 * discoverable flag, the decimal sign count and the hex private key. Open resolves the path,
 * creates the parent folders and takes an exclusive flock on "<path>.lock", held until the
 * destructor. It then reads and parses the file. Save needs the m_path that Open set; it writes a
 * temporary file and renames it over the store. Buffers that held keys are wiped with
 * OPENSSL_cleanse.
 */
#include "outside/webauthn/CredentialStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <openssl/crypto.h>

#include "webauthn/webauthn.h"
#include "platform/win32/errors.h"

namespace {

const char kHeader[] = "webauthn-credentials 1";

// errno is mapped to a Win32 error code, then wrapped as an HRESULT.
HRESULT FromErrno(int err) { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(err)); }

// Writes lowercase digits only, the only form HexDigit accepts back.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "-" stands for an empty field. Odd lengths and uppercase or other characters fail: "0a" gives
// 10, while "0A" is rejected.
bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text == "-") {  // an empty field
    out.clear();
    return true;
  }
  if (text.size() % 2) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

// Empty fields are written as "-", because an empty field would vanish between spaces and shift
// the remaining fields when the line is read.
std::string Field(const std::vector<uint8_t>& bytes) { return bytes.empty() ? "-" : Hex(bytes); }

// Creates each missing folder of `path`'s parent owner-only.
bool MakeParentFolders(const std::string& path) {
  // The search starts at index 1 to skip the root slash, and the last component is never created.
  // For example, "/h/u/store" makes /h and /h/u. Folders that already exist keep their mode.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string folder = path.substr(0, pos);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Reads to end of file, retrying after EINTR.
bool ReadAll(int fd, std::string& out) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

// Continues after short writes and retries after EINTR.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void Cleanse(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(&secret[0], secret.size());
}

}  // namespace

// WEBAUTHN_STORE overrides when set and non-empty, else a path under HOME; empty when neither is
// set.
std::string CCredentialStore::Path() {
  if (const char* path = std::getenv("WEBAUTHN_STORE"); path && *path) return path;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/webauthn/credentials";
  return std::string();
}

// Private keys are wiped before the vector frees them; closing the lock descriptor ends the flock.
CCredentialStore::~CCredentialStore() {
  for (auto& c : m_credentials) OPENSSL_cleanse(c.privateKey.data(), c.privateKey.size());
  if (m_lockFd >= 0) close(m_lockFd);  // releases the lock
}

HRESULT CCredentialStore::Open() {
  m_path = Path();
  // Relative paths are refused, as is an empty one.
  if (m_path.empty() || m_path[0] != '/') return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (!MakeParentFolders(m_path)) return FromErrno(errno);

  m_lockFd = open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_lockFd < 0) return FromErrno(errno);
  // Blocks until any other holder of the lock lets go, retrying after EINTR.
  while (flock(m_lockFd, LOCK_EX) != 0)
    if (errno != EINTR) return FromErrno(errno);

  int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // A missing store is an empty store and counts as success; the lock is kept.
  if (fd < 0) return errno == ENOENT ? S_OK : FromErrno(errno);
  // The file must also be regular, and O_NOFOLLOW has already refused a symbolic link as the last
  // path component.
  struct stat st {};
  // Keys are only taken from a file of the user's own.
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    return E_ACCESSDENIED;
  }
  std::string text;
  bool read = ReadAll(fd, text);
  // errno is saved here because close may change it.
  int err = errno;
  close(fd);
  if (!read) return FromErrno(err);
  HRESULT hr = Parse(text);
  // The whole text held private keys in hex, so it is wiped whether parsing succeeded or not.
  Cleanse(text);
  return hr;
}

// The header must match exactly and blank lines are skipped. The first bad line returns
// NTE_BAD_DATA; credentials from earlier lines are already in m_credentials by then.
HRESULT CCredentialStore::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return NTE_BAD_DATA;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string id, rp, user, discoverable, count, key;
    STORED_CREDENTIAL c;
    std::vector<uint8_t> rpBytes;
    // Id and key must be non-empty, while rpId and user may be "-". Words after the sixth field
    // are ignored.
    if (!(fields >> id >> rp >> user >> discoverable >> count >> key) || !Unhex(id, c.id) || !Unhex(rp, rpBytes) ||
        !Unhex(user, c.userHandle) || !Unhex(key, c.privateKey) || c.id.empty() || c.privateKey.empty()) {
      Cleanse(line);
      return NTE_BAD_DATA;
    }
    Cleanse(line);
    Cleanse(key);
    c.rpId.assign(rpBytes.begin(), rpBytes.end());
    // Only the exact text "1" counts as discoverable.
    c.discoverable = discoverable == "1";
    // strtoul gives 0 for a count that does not start with a digit; the result is cut to 32 bits.
    c.signCount = static_cast<uint32_t>(std::strtoul(count.c_str(), nullptr, 10));
    m_credentials.push_back(std::move(c));
  }
  return S_OK;
}

// Writes the same six-field format Parse reads back.
HRESULT CCredentialStore::Save() {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& c : m_credentials) {
    text += Hex(c.id) + " " + Field({c.rpId.begin(), c.rpId.end()}) + " " + Field(c.userHandle) + " " +
            (c.discoverable ? "1" : "0") + " " + std::to_string(c.signCount) + " " + Hex(c.privateKey) + "\n";
  }
  // A fresh owner-only file replaces the store in one step.
  std::string temp = m_path + ".new";
  // A leftover temporary file is removed so that O_EXCL succeeds; O_EXCL with O_NOFOLLOW refuses
  // any file or link that appears in its place.
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Cleanse(text);
    return FromErrno(errno);
  }
  // The creation mode can only be narrowed by the umask, and fchmod sets exactly 0600. fsync puts
  // the contents on disk before the rename makes them the store.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  int err = errno;
  Cleanse(text);
  // A failed close counts only when every earlier step succeeded, so the first errno is the one
  // reported.
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // rename replaces the store in one step. On any failure the temporary file is removed, and err
  // comes from rename only when the writing succeeded.
  if (!ok || rename(temp.c_str(), m_path.c_str()) != 0) {
    if (ok) err = errno;
    unlink(temp.c_str());
    return FromErrno(err);
  }
  return S_OK;
}
