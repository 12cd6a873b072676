/*
 * Fetches one URL over libcurl into memory, with shared transfer rules, a body cap and a cancel
 * flag. HttpGet checks the scheme, initialises libcurl once per process, and sets up an easy
 * handle with ApplyTransferRules plus its own time limit, size limit and callbacks. It then runs
 * the transfer on the calling thread. AppendBody collects the body into a CBody up to the cap, and
 * CancelTransfer polls the caller's atomic flag during the transfer. Only a CURLE_OK transfer
 * fills the result; any other outcome leaves status 0 and an empty body, logged unless the flag
 * was set.
 */
#include "outside/datahub/HttpGet.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "outside/datahub/DataHubSupport.h"
#include "platform/win32/strings.h"

namespace datahub {
namespace {

struct CBody {
  std::string bytes;
  long long limit = 0;
  bool tooLarge = false;
};

// Returning fewer bytes than were offered makes libcurl abort with a write error. Example: with a
// limit of 100 and 90 bytes stored, a chunk of 20 gives 110 > 100 and stops the transfer, while a
// body of exactly 100 bytes is kept.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  auto* body = static_cast<CBody*>(out);
  const size_t n = size * count;
  if (static_cast<long long>(body->bytes.size() + n) > body->limit) {
    body->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  body->bytes.append(data, n);
  return n;
}

// libcurl calls this only because CURLOPT_NOPROGRESS is 0. A nonzero return aborts the transfer,
// so setting the flag stops it at the next call.
int CancelTransfer(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return _strnicmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool IsHttpUrl(const std::string& url) {
  return (StartsWithNoCase(url, "http://") && url.size() > 7) || (StartsWithNoCase(url, "https://") && url.size() > 8);
}

void ApplyTransferRules(void* handle) {
  CURL* curl = static_cast<CURL*>(handle);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* caFile = std::getenv("SSL_CERT_FILE"); caFile && *caFile)
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // direct, whatever proxy the environment names
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

CHttpResult HttpGet(const std::string& url, const CHttpLimits& limits, const std::atomic<bool>& cancel) {
  CHttpResult result;
  if (!IsHttpUrl(url)) {
    LogLine(L"not fetched, not an http or https URL: " + Wide(url));
    return result;
  }
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    LogLine(L"not fetched, no transfer could be made: " + Wide(url));
    return result;
  }
  CBody body;
  body.limit = limits.maxBodyBytes;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  ApplyTransferRules(curl);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelTransfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) {
    result.status = static_cast<int>(status);
    result.body = std::move(body.bytes);
    return result;
  }
  std::string reason = body.tooLarge || code == CURLE_FILESIZE_EXCEEDED
                           ? "the body is over " + std::to_string(limits.maxBodyBytes) + " bytes"
                           : (*error ? std::string(error) : std::string(curl_easy_strerror(code)));
  if (!cancel) LogLine(L"no answer (" + Wide(reason) + L"): " + Wide(url));
  return result;
}

}  // namespace datahub
