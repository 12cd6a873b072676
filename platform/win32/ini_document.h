// The lines of one INI file, parsed for lookups and edited in place: lines a write does not
// touch keep their bytes (comments, spacing, text in another encoding), so a write changes
// only what it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

class CIniDocument {
 public:
  // Parses file bytes: UTF-16LE when they start with FF FE, else UTF-8 (BOM optional).
  explicit CIniDocument(std::string bytes = std::string());

  std::string Serialize() const;

  // Lookups use the first section and the first key of a name, as Windows does.
  bool FindValue(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
  std::vector<std::wstring> SectionNames() const;
  std::vector<std::wstring> KeyNames(std::wstring_view section) const;
  // The entry lines ("key=value" as written) of the section.
  std::vector<std::wstring> Entries(std::wstring_view section) const;

  void SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  // Removes every entry of the key in every section of that name; false when none existed.
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  bool DeleteSection(std::wstring_view section);
  // Replaces all entries of the section (creating it) with the given lines.
  void ReplaceEntries(std::wstring_view section, const std::vector<std::wstring>& entries);

 private:
  enum class Kind { Other, Section, Entry };
  struct Line {
    std::string raw;  // encoded bytes without the line end
    std::string eol;  // encoded line end ("" for a last line without one)
    Kind kind = Kind::Other;
    std::wstring name;   // section or key name, trimmed
    std::wstring value;  // entry value, trimmed
    std::wstring text;   // the decoded line
  };

  void Split(std::string_view body);
  void Classify(Line& line) const;
  std::string Encode(std::wstring_view text) const;
  std::wstring Decode(std::string_view bytes) const;
  Line MakeLine(std::wstring_view text) const;
  // Index of the first header of the section, or npos; `end` is one past its last line.
  size_t FindSection(std::wstring_view section, size_t from, size_t& end) const;
  void InsertIntoSection(size_t header, size_t end, std::wstring_view text);
  size_t AppendSection(std::wstring_view section);
  void EnsureLastLineEnded();

  bool m_utf16 = false;
  std::string m_bom;
  std::string m_eol;
  std::vector<Line> m_lines;
};

}  // namespace win32
