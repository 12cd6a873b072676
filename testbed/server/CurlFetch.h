// A plain libcurl client for tests of the testbed server and of its clients: one request, the
// whole answer.
#pragma once

#include <curl/curl.h>

#include <string>

namespace testbed_test {

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
};

inline size_t AppendTo(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The path goes out as written (no "/../" folded away), past any proxy of the environment.
inline CURL* NewRequest(const std::string& url, Reply& reply) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  return curl;
}

inline Reply Perform(CURL* curl, Reply& reply) {
  reply.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_easy_cleanup(curl);
  return reply;
}

inline Reply Fetch(const std::string& url, const std::string& range = "", bool head = false,
                   const std::string& caFile = "") {
  Reply reply;
  CURL* curl = NewRequest(url, reply);
  if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
  if (head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  return Perform(curl, reply);
}

inline Reply Post(const std::string& url, const std::string& body) {
  Reply reply;
  CURL* curl = NewRequest(url, reply);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  return Perform(curl, reply);
}

}  // namespace testbed_test
