#include "platform/win32/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/win32/text.h"

namespace win32 {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to case, or `name` itself.
std::string MatchInFolder(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  std::wstring wanted = Utf8ToWide(name);
  while (dirent* e = readdir(d)) {
    std::wstring candidate = Utf8ToWide(e->d_name);
    if (candidate.size() == wanted.size() && wcscasecmp(candidate.c_str(), wanted.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string ToNativePath(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || Exists(p)) return p;

  // Walk the components, fixing case where the exact name is missing.
  std::string out;
  size_t pos = 0;
  if (p[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false;
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    if (!comp.empty()) {
      std::string dir = out.empty() ? std::string() : out;
      std::string candidate = dir.empty() ? comp : (dir.back() == '/' ? dir + comp : dir + "/" + comp);
      if (!missing && comp != "." && comp != ".." && !Exists(candidate)) {
        std::string match = MatchInFolder(dir.empty() ? "." : dir, comp);
        candidate = dir.empty() ? match : (dir.back() == '/' ? dir + match : dir + "/" + match);
        if (!Exists(candidate)) missing = true;
      }
      out = candidate;
    }
    if (next == p.size()) {
      if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
      break;
    }
    pos = next + 1;
  }
  return out;
}

std::string ToNativePath(std::wstring_view path) { return ToNativePath(WideToUtf8(path)); }

std::wstring FromNativePath(std::string_view path) { return Utf8ToWide(path); }

}  // namespace win32
