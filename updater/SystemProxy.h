// The system's HTTP proxy for the updater's transfers.
#pragma once

#include <string>

// The system HTTP proxy as "host:port", or empty. On this platform the system proxy is the
// environment's http_proxy (then HTTP_PROXY, https_proxy, HTTPS_PROXY); its scheme, any
// user information and any path are dropped.
std::wstring GetIEProxy();
