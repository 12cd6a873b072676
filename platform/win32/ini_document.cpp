/*
 * Parses an INI file's bytes into a list of lines, each keeping its encoded bytes and line end
 * beside its decoded text, kind, name and value, and edits that list so that Serialize gives back
 * every untouched line byte for byte. The constructor picks the encoding from the BOM before Split
 * and Classify decode anything, and the first line end it finds becomes the one for new lines.
 * Lookups and edits find a section's range through FindSection, and edits build their lines
 * through MakeLine, which encodes and classifies them just as read lines are.
 */
#include "platform/win32/ini_document.h"

#include "platform/win32/strings.h"
#include "platform/win32/text.h"

namespace win32 {
namespace {

// Returned by FindSection when no header matches.
constexpr size_t npos = static_cast<size_t>(-1);

// CR counts as blank, so a CR left inside a line is trimmed away; LF never reaches here because
// Split cuts lines on it.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

std::wstring Trim(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

// Invalid UTF-8 bytes decode to U+DC80..U+DCFF so that they are kept, not replaced.
std::wstring DecodeUtf8Lossless(std::string_view bytes) {
  std::wstring out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t len = 1;
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    std::wstring piece;
    if (i + len <= bytes.size() && TryUtf8ToWide(bytes.substr(i, len), piece) && piece.size() == 1) {
      out += piece;
      i += len;
    } else {
      out += static_cast<wchar_t>(0xDC00 + b);
      ++i;
    }
  }
  return out;
}

// Reverses the escapes of DecodeUtf8Lossless: text runs between escapes are converted normally,
// and each U+DC80..U+DCFF unit is written back as its single byte. The final pass at i == size
// flushes the last run.
std::string EncodeUtf8Lossless(std::wstring_view text) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    bool escaped = i < text.size() && text[i] >= 0xDC80 && text[i] <= 0xDCFF;
    if (i == text.size() || escaped) {
      out += WideToUtf8(text.substr(start, i - start));
      if (escaped) out += static_cast<char>(text[i] - 0xDC00);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

CIniDocument::CIniDocument(std::string bytes) {
  std::string_view body(bytes);
  // The encoding must be known before Split, because Classify decodes each line with it.
  if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF && static_cast<unsigned char>(body[1]) == 0xFE) {
    m_utf16 = true;
    m_bom = std::string(body.substr(0, 2));
  } else if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") {
    m_bom = std::string(body.substr(0, 3));
  }
  // The BOM is kept apart and written back first by Serialize, so it never becomes part of the
  // first line.
  body.remove_prefix(m_bom.size());
  Split(body);
  // Encoded CRLF is the line end for new lines when the file has no line end at all.
  m_eol = Encode(L"\r\n");
  for (const Line& line : m_lines)
    if (!line.eol.empty()) {
      m_eol = line.eol;
      break;
    }
}

std::string CIniDocument::Encode(std::wstring_view text) const {
  if (!m_utf16) return EncodeUtf8Lossless(text);
  // Written as little-endian byte pairs, the order that the FF FE BOM declares.
  std::u16string units = WideToUtf16(text);
  std::string out;
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::wstring CIniDocument::Decode(std::string_view bytes) const {
  if (!m_utf16) return DecodeUtf8Lossless(bytes);
  std::u16string units;
  // A trailing odd byte is not decoded, though it stays in the line's raw bytes.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return Utf16ToWide(units);
}

void CIniDocument::Split(std::string_view body) {
  // For UTF-16 the scan steps two bytes at a time, so a 0x0A byte is a newline only as the low
  // byte of a whole unit.
  const size_t unit = m_utf16 ? 2 : 1;
  size_t start = 0;
  for (size_t i = 0; i + unit <= body.size(); i += unit) {
    bool newline = body[i] == '\n' && (unit == 1 || body[i + 1] == 0);
    if (!newline) continue;
    size_t end = i;
    // A CR just before the LF goes into the line end, not the text. For example, UTF-8 "a=1\r\nb"
    // gives raw "a=1" with end "\r\n", then raw "b" with an empty end.
    if (end >= start + unit && body[end - unit] == '\r' && (unit == 1 || body[end - 1] == 0)) end -= unit;
    Line line;
    line.raw = std::string(body.substr(start, end - start));
    line.eol = std::string(body.substr(end, i + unit - end));
    Classify(line);
    m_lines.push_back(std::move(line));
    start = i + unit;
  }
  if (start < body.size()) {
    Line line;
    line.raw = std::string(body.substr(start));
    Classify(line);
    m_lines.push_back(std::move(line));
  }
}

void CIniDocument::Classify(Line& line) const {
  line.text = Decode(line.raw);
  std::wstring trimmed = Trim(line.text);
  line.kind = Kind::Other;
  // Blank lines and ';' comments are kept as Other and never match a lookup.
  if (trimmed.empty() || trimmed[0] == L';') return;
  if (trimmed[0] == L'[') {
    size_t close = trimmed.find(L']');
    line.kind = Kind::Section;
    line.name =
        Trim(std::wstring_view(trimmed).substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
    return;
  }
  line.kind = Kind::Entry;
  size_t eq = trimmed.find(L'=');
  if (eq == std::wstring::npos) {
    // A line without '=' is still an entry: the whole line is its key and the value is empty.
    line.name = trimmed;
  } else {
    line.name = Trim(std::wstring_view(trimmed).substr(0, eq));
    line.value = Trim(std::wstring_view(trimmed).substr(eq + 1));
  }
}

CIniDocument::Line CIniDocument::MakeLine(std::wstring_view text) const {
  Line line;
  line.raw = Encode(text);
  line.eol = m_eol;
  Classify(line);
  return line;
}

std::string CIniDocument::Serialize() const {
  std::string out = m_bom;
  for (const Line& line : m_lines) out += line.raw + line.eol;
  return out;
}

// The range runs to the next header of any name, so comments and blank lines at a section's end
// belong to it.
size_t CIniDocument::FindSection(std::wstring_view section, size_t from, size_t& end) const {
  for (size_t i = from; i < m_lines.size(); ++i) {
    if (m_lines[i].kind != Kind::Section || !EqualsNoCase(m_lines[i].name, section)) continue;
    end = i + 1;
    while (end < m_lines.size() && m_lines[end].kind != Kind::Section) ++end;
    return i;
  }
  end = m_lines.size();
  return npos;
}

// Only the first section of the name and its first matching key are searched; later duplicates are
// ignored.
bool CIniDocument::FindValue(std::wstring_view section, std::wstring_view key, std::wstring& value) const {
  size_t end;
  size_t header = FindSection(section, 0, end);
  if (header == npos) return false;
  for (size_t i = header + 1; i < end; ++i) {
    if (m_lines[i].kind == Kind::Entry && EqualsNoCase(m_lines[i].name, key)) {
      value = m_lines[i].value;
      return true;
    }
  }
  return false;
}

std::vector<std::wstring> CIniDocument::SectionNames() const {
  std::vector<std::wstring> names;
  for (const Line& line : m_lines)
    if (line.kind == Kind::Section) names.push_back(line.name);
  return names;
}

std::vector<std::wstring> CIniDocument::KeyNames(std::wstring_view section) const {
  std::vector<std::wstring> names;
  size_t end;
  size_t header = FindSection(section, 0, end);
  if (header == npos) return names;
  for (size_t i = header + 1; i < end; ++i)
    if (m_lines[i].kind == Kind::Entry) names.push_back(m_lines[i].name);
  return names;
}

std::vector<std::wstring> CIniDocument::Entries(std::wstring_view section) const {
  std::vector<std::wstring> entries;
  size_t end;
  size_t header = FindSection(section, 0, end);
  if (header == npos) return entries;
  for (size_t i = header + 1; i < end; ++i)
    if (m_lines[i].kind == Kind::Entry) entries.push_back(Trim(m_lines[i].text));
  return entries;
}

void CIniDocument::EnsureLastLineEnded() {
  // Without this, a line appended after an unended last line would be joined to it on Serialize.
  if (!m_lines.empty() && m_lines.back().eol.empty()) m_lines.back().eol = m_eol;
}

size_t CIniDocument::AppendSection(std::wstring_view section) {
  EnsureLastLineEnded();
  m_lines.push_back(MakeLine(L"[" + std::wstring(section) + L"]"));
  return m_lines.size() - 1;
}

void CIniDocument::InsertIntoSection(size_t header, size_t end, std::wstring_view text) {
  // After the section's last non-blank line, so blank lines before the next section stay.
  size_t at = end;
  while (at > header + 1 && m_lines[at - 1].kind == Kind::Other && Trim(m_lines[at - 1].text).empty()) --at;
  // The line before the insertion point needs an end so that the new line starts on a line of its
  // own; the new line itself gets m_eol from MakeLine.
  if (at == m_lines.size()) EnsureLastLineEnded();
  else if (at > 0 && m_lines[at - 1].eol.empty()) m_lines[at - 1].eol = m_eol;
  m_lines.insert(m_lines.begin() + static_cast<long>(at), MakeLine(text));
}

void CIniDocument::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  size_t end;
  size_t header = FindSection(section, 0, end);
  if (header == npos) {
    header = AppendSection(section);
    end = m_lines.size();
  }
  for (size_t i = header + 1; i < end; ++i) {
    Line& line = m_lines[i];
    if (line.kind == Kind::Entry && EqualsNoCase(line.name, key)) {
      std::string eol = line.eol.empty() ? std::string() : line.eol;
      // The key keeps its spelling as found in the file, but the line is rebuilt, so "Key = old"
      // set to "new" becomes "Key=new". Only this first match changes.
      line = MakeLine(line.name + L"=" + std::wstring(value));
      // Restores the original line end, so an unended last line stays unended.
      line.eol = eol;
      return;
    }
  }
  InsertIntoSection(header, end, std::wstring(key) + L"=" + std::wstring(value));
}

bool CIniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
  bool removed = false;
  size_t end;
  // Searching again from `end`, which has already been lowered for every erased line, starts past
  // this section and reaches later sections of the same name.
  for (size_t header = FindSection(section, 0, end); header != npos; header = FindSection(section, end, end)) {
    for (size_t i = header + 1; i < end;) {
      if (m_lines[i].kind == Kind::Entry && EqualsNoCase(m_lines[i].name, key)) {
        m_lines.erase(m_lines.begin() + static_cast<long>(i));
        --end;
        removed = true;
      } else {
        ++i;
      }
    }
  }
  return removed;
}

bool CIniDocument::DeleteSection(std::wstring_view section) {
  bool removed = false;
  size_t end;
  // The search restarts at `header`, because erasing moved the lines that followed the section
  // into that index.
  for (size_t header = FindSection(section, 0, end); header != npos; header = FindSection(section, header, end)) {
    m_lines.erase(m_lines.begin() + static_cast<long>(header), m_lines.begin() + static_cast<long>(end));
    removed = true;
  }
  return removed;
}

void CIniDocument::ReplaceEntries(std::wstring_view section, const std::vector<std::wstring>& entries) {
  size_t end;
  size_t header = FindSection(section, 0, end);
  if (header == npos) {
    header = AppendSection(section);
    end = m_lines.size();
  }
  // Only entry lines are removed; comments and blank lines in the section stay.
  for (size_t i = header + 1; i < end;) {
    if (m_lines[i].kind == Kind::Entry) {
      m_lines.erase(m_lines.begin() + static_cast<long>(i));
      --end;
    } else {
      ++i;
    }
  }
  for (const std::wstring& entry : entries) {
    InsertIntoSection(header, end, entry);
    // Widening the range to cover the line just inserted puts the next entry after it, which keeps
    // the given order.
    ++end;
  }
}

}  // namespace win32
