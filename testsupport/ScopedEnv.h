// An environment variable set (or removed) for the life of the object and put back as it was
// when the object goes, also when a test stops early.
//
//   testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", folder.Native("answers.txt"));
//   testsupport::CScopedTimeZone zone("CST-8");   // UTC+8 for localtime and Qt's local time
#pragma once

#include <optional>
#include <string>

namespace testsupport {

class CScopedEnv {
 public:
  // Sets `name` to `value`; with no value, removes it.
  CScopedEnv(std::string name, std::optional<std::string> value);
  ~CScopedEnv();
  CScopedEnv(const CScopedEnv&) = delete;
  CScopedEnv& operator=(const CScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// TZ set for the life of the object, the C library's zone changed with it both ways. A POSIX
// form ("CST-8") needs no zone database.
class CScopedTimeZone {
 public:
  explicit CScopedTimeZone(const std::string& zone);
  ~CScopedTimeZone();
  CScopedTimeZone(const CScopedTimeZone&) = delete;
  CScopedTimeZone& operator=(const CScopedTimeZone&) = delete;

 private:
  std::optional<CScopedEnv> m_zone;
};

}  // namespace testsupport
