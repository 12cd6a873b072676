// What MiscKit's parts share: its log channel, the installation's files in the program
// folder, and the user's state folder with its INI files.
#pragma once

#include <string>
#include <vector>

namespace misckit {

// An error or warning on the LogKit channel "MiscKit".
void LogLine(const std::wstring& text);

// A file of the installation: the program folder, "\" and the relative path given.
std::wstring InstallationFile(const wchar_t* relative);

// The user's state folder (a Windows-form path): MISCKIT_USER_DIR, else ~/.config/misckit,
// made 0700 when missing. Empty, with a logged error, when it cannot be made or is not a
// private folder of this user (another owner, a link, or open to group or others): another
// user could otherwise read or plant the user's settings.
std::wstring UserStateFolder();
// A file in that folder; empty when there is no folder.
std::wstring UserStateFile(const wchar_t* name);

// The key names of an INI section.
std::vector<std::wstring> IniKeyNames(const std::wstring& file, const std::wstring& section);
// A value of any length; `fallback` when the key is absent.
std::wstring IniText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                     const wchar_t* fallback = L"");

// Names the running program in the user's state: the MD5 of its full path in hexadecimal,
// so two installations, or orbapp and dealhost, keep their records apart.
std::wstring ProgramKey();

// A decimal integer with an optional sign and nothing else; false for anything else.
bool ParseInt(const std::wstring& text, long long& value);

}  // namespace misckit
