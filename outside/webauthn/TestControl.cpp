/*
 * Reads the test settings file line by line into a CTestControl. An unset variable or an
 * unopenable file leaves every field empty, and lines without '=' or with unknown keys are
 * skipped.
 */
#include "outside/webauthn/TestControl.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// strtoull with base 0 takes the base from the prefix, so 0x800704C7 reads as hex. Trailing
// characters or a value above 32 bits give nullopt.
std::optional<uint32_t> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (!end || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<HRESULT> ParseHr(const std::string& text) {
  auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  return static_cast<HRESULT>(*value);
}

}  // namespace

CTestControl CTestControl::Load() {
  CTestControl control;
  const char* path = std::getenv("WEBAUTHN_TEST_CONTROL");
  if (!path || !*path) return control;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Text after '#' is dropped first: "  get_assertion_hr = 0x800704C7 # cancel" yields key
    // "get_assertion_hr" and value "0x800704C7".
    line = Trim(line.substr(0, line.find('#')));
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "api_version") {
      // A later line for the same key overwrites an earlier one, and a value that doesn't parse
      // clears it. The exception is "available", which keeps its earlier value.
      control.apiVersion = ParseNumber(value);
    } else if (key == "available") {
      if (auto v = ParseNumber(value)) control.available = *v != 0;
    } else if (key == "availability_hr") {
      control.availabilityHr = ParseHr(value);
    } else if (key == "make_credential_hr") {
      control.makeCredentialHr = ParseHr(value);
    } else if (key == "get_assertion_hr") {
      control.getAssertionHr = ParseHr(value);
    } else if (key == "delete_hr") {
      control.deleteHr = ParseHr(value);
    } else if (key == "incomplete") {
      control.incomplete = value;
    } else if (key == "attestation_version") {
      control.attestationVersion = ParseNumber(value);
    }
  }
  return control;
}
