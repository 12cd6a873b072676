/*
 * Test helpers: a CTempDir creates a unique folder under the system temp folder when built and
 * deletes it with all its contents when destroyed. ReadFile and WriteFile move whole files as raw
 * bytes and throw on failure. RandomBytes and Edited build repeatable data from a seed. RunCommand
 * runs a shell line and turns its wait status into an exit code.
 */
#include "TempDir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

CTempDir::CTempDir()
{
  std::string pattern = (fs::temp_directory_path() / "suite-staging-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in the buffer itself, so afterwards pattern names the
  // folder it created.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

CTempDir::~CTempDir()
{
  std::error_code ec;
  // Read-only leftovers of a test must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::end(it); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // Every filesystem error goes into ec rather than being thrown, because an exception leaving
  // this destructor would end the program.
  fs::remove_all(m_path, ec);
}

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& data)
{
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string RandomBytes(size_t size, uint32_t seed)
{
  std::string out(size, '\0');
  uint64_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Each byte is the top 8 bits of the 64-bit state. With seed 0 the state starts at 1, and the
    // first byte is 0x6c.
    out[i] = static_cast<char>(state >> 56);
  }
  return out;
}

std::string Edited(const std::string& base, int edits, uint32_t seed)
{
  std::string out = base;
  uint64_t state = seed;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(state >> 33);
  };
  for (int i = 0; i < edits && !out.empty(); ++i) {
    const size_t at = next() % out.size();
    switch (i % 3) {
      case 0: out[at] = static_cast<char>(out[at] ^ 0x5a); break;
      case 1: out.insert(at, RandomBytes(1 + next() % 64, static_cast<uint32_t>(next()))); break;
      default: out.erase(at, 1 + next() % 32); break;
    }
  }
  return out;
}

int RunCommand(const std::string& command)
{
  const int status = std::system(command.c_str());
  // Both a shell that could not be started and one ended by a signal give -1.
  return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

}  // namespace testutil
