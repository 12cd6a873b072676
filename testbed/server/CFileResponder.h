// Answers a request with a file of the data folder: byte ranges (httplib cuts the range
// from the provider), "Accept-Ranges: bytes", and the misbehaviours a script rule asks
// for (throttled rate, a cut connection, a stalled body, ranges refused).
#pragma once

#include <atomic>
#include <string>

#include <httplib.h>

#include "CScriptBook.h"

namespace testbed {

class CFileResponder {
 public:
  explicit CFileResponder(const std::atomic<bool>& stopping) : m_stopping(stopping) {}

  // False when the file cannot be opened (the caller answers 404).
  bool Respond(const httplib::Request& req, httplib::Response& res, const std::string& file,
               const std::string& contentType, const ScriptRule* rule) const;

  static std::string ContentTypeOf(const std::string& file);

 private:
  const std::atomic<bool>& m_stopping;
};

}  // namespace testbed
