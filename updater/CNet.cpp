#include "CNet.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#include <pugixml.hpp>

#include "LogFile.h"
#include "NetHost.h"
#include "SystemProxy.h"
#include "TextUtil.h"
#include "platform/win32/strings.h"

namespace {

constexpr int kInfo = LOG_LEVEL_INFO, kWarn = LOG_LEVEL_WARN, kError = LOG_LEVEL_ERROR;
constexpr long kLowSpeedBytes = 1;
constexpr long kMostRedirects = 5;
constexpr int kAbortTransfer = 42;
constexpr size_t kFileBufferBytes = 1 << 20;

void Log(int level, const char* where, const std::wstring& text) {
  LogFile::GetInstance()->WriteLine(level, where, text);
}

// libcurl's process-wide state is set up once, whatever number of CNet objects and
// threads come and go. It is never torn down: another thread may still be transferring
// while the process ends, and the system reclaims everything then.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

std::mutex& CaFileLock() {
  static std::mutex lock;
  return lock;
}

std::string& CaFileSetting() {
  static std::string path;
  return path;
}

std::string Narrow(const std::wstring& text) { return win32::WideToUtf8(text); }

// Owns one easy handle and its header list for the length of one operation.
class CEasyTransfer {
 public:
  CEasyTransfer() : m_curl(curl_easy_init()) {}
  ~CEasyTransfer() {
    if (m_headers) curl_slist_free_all(m_headers);
    if (m_curl) curl_easy_cleanup(m_curl);
  }
  CEasyTransfer(const CEasyTransfer&) = delete;
  CEasyTransfer& operator=(const CEasyTransfer&) = delete;

  CURL* Handle() const { return m_curl; }
  void AddHeader(const std::string& line) {
    m_headers = curl_slist_append(m_headers, line.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
  }
  void AddHostHeader(const std::wstring& host) {
    if (!host.empty()) AddHeader("Host: " + Narrow(host));
  }
  long ResponseCode() const {
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

 private:
  CURL* m_curl;
  curl_slist* m_headers = nullptr;
};

// Where a body goes, and how much of it may come: returning less than was given ends the
// transfer at once.
struct BodySink {
  std::string* text = nullptr;  // a GET
  std::FILE* file = nullptr;    // a download
  long long received = 0;       // bytes of the whole file, those already there included
  long long maxBytes = -1;      // below 0: no limit
  bool tooLong = false;
};

size_t BodyToSink(char* data, size_t size, size_t count, void* context) {
  auto* sink = static_cast<BodySink*>(context);
  const size_t total = size * count;
  if (!data || !sink) return 0;
  if (sink->maxBytes >= 0 && sink->received + static_cast<long long>(total) > sink->maxBytes) {
    sink->tooLong = true;
    return 0;
  }
  sink->received += static_cast<long long>(total);
  if (sink->text) {
    sink->text->append(data, total);
    return total;
  }
  return std::fwrite(data, 1, total, sink->file) == total ? total : 0;
}

size_t HeaderToText(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// The file a download writes, through a large buffer (packages are big); closed explicitly
// where the result of the close matters.
class CDownloadFile {
 public:
  ~CDownloadFile() { Close(); }

  bool Open(const std::wstring& path, const wchar_t* mode) {
    Close();
    m_file = _wfopen(path.c_str(), mode);
    if (m_file) std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
    return m_file != nullptr;
  }
  std::FILE* Get() const { return m_file; }
  // The length, with the position left at the end for appending.
  curl_off_t Length() const {
    _fseeki64(m_file, 0, SEEK_END);
    return _ftelli64(m_file);
  }
  // Drops the content and starts again at byte 0.
  bool Empty() {
    return std::fflush(m_file) == 0 && _chsize_s(_fileno(m_file), 0) == 0 && _fseeki64(m_file, 0, SEEK_SET) == 0;
  }
  bool Close() {
    if (!m_file) return false;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed;
  }

 private:
  std::FILE* m_file = nullptr;
  std::vector<char> m_buffer = std::vector<char>(kFileBufferBytes);
};

struct ProgressContext {
  HWND window;
  UINT message;
  const std::atomic<bool>* cancel;
  curl_off_t offset;
  int lastPercent;
};

// libcurl calls this at least once a second, also while nothing arrives: a request that
// only waits is still cancelled within a second.
int CancelCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(data);
  return cancel && cancel->load() ? kAbortTransfer : 0;
}

// Percent of the whole file, counting the bytes that were already there when a resumed
// transfer began; posted only when it changes.
int ProgressCallback(void* data, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
  auto* context = static_cast<ProgressContext*>(data);
  const curl_off_t total = context->offset + downloadTotal;
  const curl_off_t now = context->offset + downloadNow;
  if (total > 0) {
    const int percent = static_cast<int>(now * 100 / total);
    if (percent != context->lastPercent && context->window)
      PostMessageW(context->window, context->message, static_cast<WPARAM>(percent), 1);
    context->lastPercent = percent;
  }
  return context->cancel && context->cancel->load() ? kAbortTransfer : 0;
}

// "Accept-Ranges: bytes" in any of the answers' headers, names and value compared without
// regard to case.
bool AnnouncesByteRanges(const std::string& headers) {
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    start = end + 1;
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = "accept-ranges:";
    if (line.compare(0, name.size(), name) != 0) continue;
    const size_t first = line.find_first_not_of(" \t", name.size());
    const size_t last = line.find_last_not_of(" \t\r");
    if (first != std::string::npos && line.substr(first, last - first + 1) == "bytes") return true;
  }
  return false;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return _strnicmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

std::wstring MaskedCredentials(const std::wstring& credentials) {
  if (credentials.empty()) return {};
  return credentials.substr(0, credentials.find(L':')) + L":******";
}

}  // namespace

CNet::CNet(const NetTimeouts& timeouts) : m_timeouts(timeouts) { InitCurlOnce(); }

void CNet::SetTransferBasics(CURL* curl, const Limits& limits) const {
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_timeouts.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_timeouts.stalledSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (limits.totalSeconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
}

void CNet::SetCaFile(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(CaFileLock());
  CaFileSetting() = path.empty() ? std::string() : win32::ToNativePath(path);
}

// TLS is always verified, peer and host name, against the system's store or the
// configured authorities.
void CNet::ApplyTls(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string caFile;
  {
    std::lock_guard<std::mutex> guard(CaFileLock());
    caFile = CaFileSetting();
  }
  if (caFile.empty()) {
    const char* fromEnvironment = std::getenv("SSL_CERT_FILE");
    if (fromEnvironment) caFile = fromEnvironment;
  }
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
}

void CNet::ApplyProxy(CURL* curl) const {
  if (m_proxyType < 0) {
    // No proxy chosen: go direct, whatever proxy the environment names.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    return;
  }
  curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(m_proxyType));
  curl_easy_setopt(curl, CURLOPT_PROXY, Narrow(m_proxyAddress).c_str());
  curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, Narrow(m_proxyCredentials).c_str());
}

// Transfers speak http and https only. One that starts on https follows redirects to https
// only: a redirect to http would hand the list, the digests and the packages to whoever
// sits on the plain leg while the log still says https. A loop of redirects ends.
void CNet::ApplyRedirectRules(CURL* curl, const std::string& url) {
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https://") ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMostRedirects);
}

// After redirects the log names the address that answered.
void CNet::LogFinalAddress(CURL* curl, const char* where, const std::string& url) {
  char* answered = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &answered) == CURLE_OK && answered && url != answered)
    Log(kInfo, where, L"重定向到:" + win32::Utf8ToWide(answered));
}

void CNet::LogProxy() const {
  if (m_proxyType < 0) return;
  Log(kInfo, "CNet::LogProxy",
      L"代理: type=" + std::to_wstring(m_proxyType) + L"(0:http,4:sock4,5:sock5),server=" + m_proxyAddress);
}

bool CNet::SetProxy(const std::wstring& xmlPath) {
  m_proxyType = -1;
  if (xmlPath.empty()) return false;
  pugi::xml_document document;
  if (!document.load_file(win32::ToNativePath(xmlPath).c_str())) return false;
  const pugi::xml_node proxy = document.child("Profile").child("Proxy");
  if (!proxy) return false;
  auto text = [&proxy](const char* name) { return win32::Utf8ToWide(proxy.child(name).text().as_string()); };
  const std::wstring type = text("Type"), server = text("Server"), port = text("Port"), name = text("Name"),
                     password = text("Password");

  if (std::wcstol(text("UseIESetting").c_str(), nullptr, 10) != 0) {
    const std::wstring system = GetIEProxy();
    if (system.empty()) return false;
    m_proxyType = 0;
    m_proxyAddress = system;
    m_proxyCredentials.clear();
    Log(kInfo, "CNet::SetProxy", L"使用ie代理设置:" + m_proxyAddress);
    return true;
  }

  int curlType = -1;
  switch (std::wcstol(type.c_str(), nullptr, 10)) {
    case 1: curlType = CURLPROXY_HTTP; break;
    case 2: curlType = CURLPROXY_SOCKS4; break;
    case 3: curlType = CURLPROXY_SOCKS5; break;
    default: return false;
  }
  if (server.empty() || std::wcstol(port.c_str(), nullptr, 10) <= 0) return false;

  m_proxyType = curlType;
  m_proxyAddress = BracketIPv6Host(server) + L":" + port;
  m_proxyCredentials = !name.empty() && !password.empty() ? name + L":" + password : L"";
  // The password never reaches the log.
  Log(kInfo, "CNet::SetProxy", L"使用代理:" + m_proxyAddress + L"|" + MaskedCredentials(m_proxyCredentials));
  return true;
}

bool CNet::RequestVersion(const std::wstring& url, std::string& body, const std::atomic<bool>* cancel,
                          const Limits& limits) {
  CEasyTransfer transfer;
  CURL* curl = transfer.Handle();
  if (!curl) {
    Log(kError, "CNet::RequestVersion", L"curl_easy_init()初始化失败");
    return false;
  }
  std::string received;
  BodySink sink;
  sink.text = &received;
  sink.maxBytes = limits.maxBytes;
  const std::string narrowUrl = Narrow(url);
  curl_easy_setopt(curl, CURLOPT_URL, narrowUrl.c_str());
  transfer.AddHeader("Content-Type: application/json");
  SetTransferBasics(curl, limits);
  ApplyRedirectRules(curl, narrowUrl);
  ApplyTls(curl);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, BodyToSink);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelCallback);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  ApplyProxy(curl);
  LogProxy();

  const CURLcode code = curl_easy_perform(curl);
  const long status = transfer.ResponseCode();
  LogFinalAddress(curl, "CNet::RequestVersion", narrowUrl);
  if (sink.tooLong)
    Log(kError, "CNet::RequestVersion", L"回复超出大小上限:" + std::to_wstring(limits.maxBytes) + L"字节");
  if (code != CURLE_OK) {
    Log(kInfo, "CNet::RequestVersion", L"IPs:" + GetHostIPs(url));
    Log(kWarn, "CNet::RequestVersion",
        L"RequestVersion curl_easy_perform code:" + std::to_wstring(code) + L",curl_response:" +
            std::to_wstring(status));
    m_lastHttpStatus = static_cast<int>(status);
    return false;
  }
  body.swap(received);
  return true;
}

bool CNet::IsRangeSupported(const std::wstring& url, const std::wstring& hostHeader) {
  CEasyTransfer transfer;
  CURL* curl = transfer.Handle();
  if (!curl) return false;
  std::string headers;
  const std::string narrowUrl = Narrow(url);
  curl_easy_setopt(curl, CURLOPT_URL, narrowUrl.c_str());
  transfer.AddHostHeader(hostHeader);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_timeouts.probeSeconds);
  ApplyRedirectRules(curl, narrowUrl);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderToText);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  ApplyTls(curl);
  ApplyProxy(curl);
  return curl_easy_perform(curl) == CURLE_OK && AnnouncesByteRanges(headers);
}

bool CNet::Download(const std::wstring& url, const std::wstring& hostHeader, const std::wstring& path, HWND window,
                    UINT message, bool& resume, const std::atomic<bool>* cancel, const Limits& limits) {
  m_lastHttpStatus = 0;
  CDownloadFile file;
  curl_off_t offset = 0;
  if (resume && !file.Open(path, L"r+b")) resume = false;
  if (!file.Get()) file.Open(path, L"wb");
  if (file.Get() && resume) {
    offset = file.Length();
    if (!IsRangeSupported(url, hostHeader)) {
      resume = false;
      offset = 0;
      if (!file.Empty()) file.Close();
    }
  }
  if (!file.Get()) {
    Log(kError, "CNet::Download", L"打开文件失败:" + path);
    return false;
  }

  CEasyTransfer transfer;
  CURL* curl = transfer.Handle();
  if (!curl) {
    Log(kError, "CNet::Download", L"curl_easy_init()初始化失败");
    return false;
  }
  ProgressContext progress{window, message, cancel, offset, 0};
  BodySink sink;
  sink.file = file.Get();
  sink.received = offset;
  sink.maxBytes = limits.maxBytes;
  const std::string narrowUrl = Narrow(url);
  curl_easy_setopt(curl, CURLOPT_URL, narrowUrl.c_str());
  transfer.AddHostHeader(hostHeader);
  SetTransferBasics(curl, limits);
  ApplyRedirectRules(curl, narrowUrl);
  ApplyTls(curl);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, BodyToSink);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  // An announced length beyond the limit fails before any byte is written.
  if (limits.maxBytes > offset)
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes - offset));
  if (resume) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, offset);
  ApplyProxy(curl);

  const CURLcode code = curl_easy_perform(curl);
  const long status = transfer.ResponseCode();
  const bool closed = file.Close();
  LogFinalAddress(curl, "CNet::Download", narrowUrl);
  if (sink.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
    // What came is not the file asked for: nothing of it is kept for a later resume.
    Log(kError, "CNet::Download", L"文件超出大小上限" + std::to_wstring(limits.maxBytes) + L"字节,删除:" + path);
    DeleteFileW(path.c_str());
  }
  if (code != CURLE_OK) {
    Log(kInfo, "CNet::Download", L"IPs:" + GetHostIPs(url));
    Log(kWarn, "CNet::Download", L"curl_easy_perform返回码:" + std::to_wstring(code) + L"," + std::to_wstring(status));
    m_lastHttpStatus = static_cast<int>(status);
    return false;
  }
  if (!closed) {
    Log(kError, "CNet::Download", L"关闭文件失败:" + path);
    return false;
  }
  return true;
}
