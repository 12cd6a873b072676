// A value crossing the script bridge: what a page passes to a page-object function and what
// the host answers. Only texts, whole numbers and "no value" cross.
#pragma once

#include <string>

class CScriptValue {
 public:
  enum Type { kUndefined, kString, kInt };

  CScriptValue() = default;
  static CScriptValue String(std::wstring text) { return CScriptValue(kString, std::move(text), 0); }
  static CScriptValue Int(int value) { return CScriptValue(kInt, std::wstring(), value); }

  bool IsString() const { return m_type == kString; }
  bool IsInt() const { return m_type == kInt; }
  // The engine's string value: the text of a string, the empty text for every other value.
  const std::wstring& GetStringValue() const { return m_text; }
  int GetIntValue() const { return m_int; }

 private:
  CScriptValue(Type type, std::wstring text, int value) : m_type(type), m_text(std::move(text)), m_int(value) {}
  Type m_type = kUndefined;
  std::wstring m_text;
  int m_int = 0;
};
