// Text, identifier and whole-file helpers of the updater. Every function here may be called
// from several threads at once.
#pragma once

#include <string>

#include "text/TrimBlanks.h"  // TrimBlanks, shared with the stand-ins that read the same files

// An IPv6 literal comes back enclosed in "[" and "]" (once); anything else unchanged.
std::wstring BracketIPv6Host(const std::wstring& host);
// Strict UTF-8 decoding: false and out unchanged on invalid input.
bool Utf8ToWide(const std::string& utf8, std::wstring& out);
// Text in the ANSI code page to wide text; empty for absent input or a failed conversion.
std::wstring AnsiToWide(const char* ansi);
// A narrow copy in the ANSI code page; characters it cannot hold become its default
// character; empty for absent input or a failed conversion.
std::string WideToAnsiDup(const wchar_t* wide);
// A new random GUID as "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX" (36 characters, no braces),
// or empty text when the system cannot create one. Each call returns its own text.
std::wstring NewGuidString();
// Reads the whole file into out; on any error out is left as it was.
void ReadFileToString(const std::wstring& path, std::string& out);

// Text from outside (a server's reply, a package list) that may be stored in a file of the
// installation: no control characters, so it can never add a line to an INI file or a log.
bool HasControlCharacters(const std::wstring& text);
// A package id as the lists give it: decimal digits with an optional leading "-", or empty.
bool IsDecimalId(const std::wstring& text);
// The text for one log line: control characters written as "\r", "\n", "\t" or "\xHH",
// so a line of the log is always one line.
std::wstring EscapeControlCharacters(const std::wstring& text);
// At most `limit` characters of text, marked as cut when it was longer.
std::wstring CutForLog(const std::wstring& text, size_t limit = 300);
