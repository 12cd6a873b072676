// One report request over libcurl, as the centre makes it: http and https only, TLS verified
// (peer and host name, against the system's store or SSL_CERT_FILE), no redirects followed (a
// redirect answers as its own status), direct (no proxy from the environment), a time limit
// for the whole transfer and a limit on the body. Every failure is logged with its reason.
#pragma once

#include <atomic>
#include <string>

#include "outside/datahub/DataHubSettings.h"

namespace datahub {

struct CHttpResult {
  int status = 0;    // the HTTP status; 0 when no whole answer came
  std::string body;  // the body of a whole answer; empty otherwise
};

// Fetches `url` (UTF-8). A URL that is not absolute http or https, a refused or cut
// connection, a time-out, a body over the limit or a cancel (`cancel` set) give status 0.
CHttpResult HttpGet(const std::string& url, const CHttpLimits& limits, const std::atomic<bool>& cancel);

// Whether the URL names an http or https resource ("HTTPS://..." too); anything else, relative
// URLs and other schemes such as file: included, is never fetched.
bool IsHttpUrl(const std::string& url);

// libcurl's one-time set-up, before the first transfer of any thread.
void InitCurlOnce();

// Sets what every transfer of the centre shares: protocols, TLS, no proxy, no signals.
void ApplyTransferRules(void* curl);

}  // namespace datahub
