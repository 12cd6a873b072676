/*
 * Keeps the asked-for cookie values as a walk visits cookies, and posts one JSON answer at the
 * last cookie, or when there is none.
 */
#include "ReadSelectedCookiesVisitor.h"

#include "CookieResultRing.h"
#include "CookieText.h"

ReadSelectedCookiesVisitor::ReadSelectedCookiesVisitor(HWND target, std::vector<std::string> names)
    : m_target(target), m_names(std::move(names)), m_wanted(m_names.begin(), m_names.end()) {}

bool ReadSelectedCookiesVisitor::Visit(const std::string& name, const std::string& value, int index, int total) {
  // Names not asked for are dropped through the set lookup.
  if (m_wanted.count(name)) m_found[name] = value;
  if (index == total - 1) Post();
  return true;
}

void ReadSelectedCookiesVisitor::VisitNone() { Post(); }

void ReadSelectedCookiesVisitor::Post() {
  kwcore::PostCookieResult(m_target, kwcore::BuildCookieResultJson(m_names, m_found));
}
