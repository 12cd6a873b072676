// Host names and addresses of URLs, for the HTTP client and its name-resolution fallback.
#pragma once

#include <string>

// The text after the first "://" up to the next "/" (a port stays part of it); empty when
// the URL has no "://" or no "/" after the host.
std::wstring GetHostFromUrl(const std::wstring& url);

// The IPv4 addresses of the URL's host, dotted, joined by ","; empty when the lookup fails.
// For log lines only.
std::wstring GetHostIPs(const std::wstring& url);

// True when the text is a dotted IPv4 address written exactly as it prints back (no
// leading zeros, four parts); the all-ones broadcast address counts as not an address.
bool IsIPv4Literal(const std::wstring& text);

// One IPv4 address of the URL's host as the public resolver knows it, found by running
// nslookup; empty when the host is not a valid name or nothing usable came back.
std::wstring ResolveByNslookup(const std::wstring& url);

// The host of "host:port" or "[v6]:port" without the port (and without the brackets).
std::wstring HostWithoutPort(const std::wstring& hostAndPort);

// True for a syntactically valid DNS host name (letters, digits, "-" and "." in labels of
// 1 to 63 characters, no label starting or ending with "-", 253 characters at most).
bool IsValidHostName(const std::wstring& host);
