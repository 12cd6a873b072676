// The call record of the loader's test libraries (the cores and the engine library): one JSON
// line per call, through the stand-ins' recorder, appended to the file named by
// BROWSER_DOUBLE_CALL_LOG; "library" is the path the library was loaded from, so a test tells
// the copies in an installation apart. Compiled into each library with hidden symbols.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "outside/recorder/CallRecord.h"

namespace browser_double {

inline constexpr char kCallLogVariable[] = "BROWSER_DOUBLE_CALL_LOG";

// The path of the library holding this code, as it was loaded.
inline std::string LibraryPath() {
  Dl_info info{};
  static const int s_anchor = 0;
  return dladdr(&s_anchor, &info) && info.dli_fname ? info.dli_fname : "";
}

class CRecord {
 public:
  explicit CRecord(const char* call) : m_record(LibraryPath().c_str(), call) {}

  template <class T>
  CRecord& Arg(const char* name, const T& value) {
    m_record.Arg(name, value);
    return *this;
  }
  void WriteToLog() const noexcept {
    const char* file = std::getenv(kCallLogVariable);
    if (file && *file) m_record.WriteTo(file);
  }

 private:
  outside::CCallRecord m_record;
};

// Notes the library's load ("load") when its statics are made.
struct CLoadRecord {
  CLoadRecord() { CRecord("load").WriteToLog(); }
};

}  // namespace browser_double
