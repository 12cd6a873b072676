// Small path, system and text functions of the shells. Paths keep their whole length: a path
// cut at 260 characters would name another file, so none of these cuts one.
#pragma once

#include <set>
#include <string>

#include "platform/win32/types.h"

// The program's folder (its path without the file name and without a trailing separator);
// the empty string when the path has no folder part.
std::wstring GetModuleDir();
// `name` joined to `dir` with one separator between them; an absolute `name` stands alone.
std::wstring CombinePath(const std::wstring& dir, const std::wstring& name);
// The system's version as major * 10 + minor (Windows 7: 61); 100 here, where the platform
// reports Windows 10.0.
int GetOsVersionNumber();
// Adds "<dir>\<name>" of every file below `dir` to `files`. Folders whose names begin with
// "." are not entered, nor are folders that are links (a link may lead back up the tree);
// files whose names begin with "." are collected. False when `dir` cannot be listed.
bool CollectFilesRecursive(const std::wstring& dir, std::set<std::wstring>& files);
// UTF-8 to wide text, one character per code point; every byte that is not part of a
// well-formed sequence becomes U+FFFD, and nothing is read past the end. The result ends at
// the first zero byte.
std::wstring Utf8ToWString(std::string text);
