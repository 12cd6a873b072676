// One GetGlobalCookie call's walk over the cookies of its URL: keeps the values of the names
// asked for and, after the last cookie, posts the answer to the window that asked.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/types.h"

class ReadSelectedCookiesVisitor {
 public:
  ReadSelectedCookiesVisitor(HWND target, std::vector<std::string> names);

  // One cookie of the URL (index of total); a later cookie of a name replaces the earlier
  // value. Posts the answer after the last. True: the walk goes on.
  bool Visit(const std::string& name, const std::string& value, int index, int total);
  // A URL without cookies is answered too, with {"cookies":[]}.
  void VisitNone();

 private:
  void Post();

  HWND m_target;
  std::vector<std::string> m_names;
  std::set<std::string> m_wanted;
  std::map<std::string, std::string> m_found;
};
