// An environment variable set (or removed) for the life of the object and put back as it was
// when the object goes, also when a test stops early.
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

}  // namespace testsupport
