/*
 * Sets or removes an environment variable and restores the value saved at construction; the
 * time-zone wrapper reruns tzset on both sides.
 */
#include "testsupport/ScopedEnv.h"

#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value) setenv(name.c_str(), value->c_str(), 1);
  else unsetenv(name.c_str());
}

}  // namespace

CScopedEnv::CScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  if (const char* old = std::getenv(m_name.c_str())) m_old = old;
  Put(m_name, value);
}

CScopedEnv::~CScopedEnv() { Put(m_name, m_old); }

CScopedTimeZone::CScopedTimeZone(const std::string& zone) {
  m_zone.emplace("TZ", zone);
  tzset();
}

CScopedTimeZone::~CScopedTimeZone() {
  // Reset before tzset so the C library reads the restored TZ; member destruction would only come
  // after this body.
  m_zone.reset();
  tzset();
}

}  // namespace testsupport
