/*
 * Picks, for each request, the first scripted rule that fits its path and query, from a JSON file
 * that is read again only when it changes. Take locks m_lock and has ReloadIfChanged compare the
 * file's size and modification time; on a change, Parse replaces all the rules. Take then scans
 * the rules in file order, counts the use of the first match and returns a copy of it.
 */
#include "CScriptBook.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include <json/json.h>

#include "CReportQuery.h"

namespace testbed {

namespace {

bool PathMatches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*')
    return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == path;
}

// A test writes the text as it reads it in the request log or as the client meant it:
// "INTERVAL_TYPE%3D%2201%22" and "INTERVAL_TYPE=\"01\"" both find a trend request.
bool QueryMatches(const std::string& wanted, const std::string& rawQuery) {
  if (wanted.empty()) return true;
  // The raw query is tried first and then its PercentDecode form, so either spelling in a rule
  // matches.
  return rawQuery.find(wanted) != std::string::npos || PercentDecode(rawQuery).find(wanted) != std::string::npos;
}

}  // namespace

std::optional<ScriptRule> CScriptBook::Take(const std::string& requestPath, const std::string& rawQuery) {
  if (m_path.empty()) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_lock);
  ReloadIfChanged();
  for (ScriptRule& rule : m_rules) {
    if (rule.times == 0 || !PathMatches(rule.path, requestPath) || !QueryMatches(rule.query, rawQuery)) continue;
    // A negative count is never decremented, so -1 stays unlimited. With "times": 2 the returned
    // copies carry 1 and then 0, and a third matching request skips the rule.
    if (rule.times > 0) --rule.times;
    return rule;
  }
  return std::nullopt;
}

void CScriptBook::ReloadIfChanged() {
  struct stat st {};
  // A missing file drops every rule. No real file has a size of -1, so the next stat that succeeds
  // reparses.
  if (stat(m_path.c_str(), &st) != 0) {
    m_rules.clear();
    m_size = -1;
    return;
  }
  if (st.st_size == m_size && st.st_mtim.tv_sec == m_mtime.tv_sec && st.st_mtim.tv_nsec == m_mtime.tv_nsec) return;
  std::ifstream in(m_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A script that Parse cannot read leaves no rules, but its stamp is still kept, so it is not
  // parsed again until it is rewritten.
  m_rules = Parse(text.str());
  m_mtime = st.st_mtim;
  m_size = st.st_size;
}

std::vector<ScriptRule> CScriptBook::Parse(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  std::vector<ScriptRule> rules;
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
    std::cerr << "testbed-server: script not readable: " << errors << std::endl;
    return rules;
  }
  for (const Json::Value& item : root["rules"]) {
    if (!item.isObject()) continue;
    ScriptRule rule;
    rule.path = item.get("path", "").asString();
    rule.query = item.get("query", "").asString();
    rule.times = item.get("times", -1).asInt64();
    rule.status = item.get("status", 0).asInt();
    rule.body = item.get("body", "").asString();
    rule.location = item.get("location", "").asString();
    rule.delayMs = item.get("delay_ms", 0).asInt64();
    rule.rate = item.get("rate", 0).asInt64();
    rule.cutAfter = item.get("cut_after", -1).asInt64();
    rule.stallAfter = item.get("stall_after", -1).asInt64();
    rule.noRanges = item.get("no_ranges", false).asBool();
    rule.endless = item.get("endless", false).asBool();
    const Json::Value& headers = item["headers"];
    if (headers.isObject())
      for (const std::string& name : headers.getMemberNames())
        rule.headers.emplace_back(name, headers[name].asString());
    rules.push_back(rule);
  }
  return rules;
}

}  // namespace testbed
