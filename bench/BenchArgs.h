// The benchmarks' command line. "--help" (or "-h") anywhere prints what the bench compares and
// its arguments, and nothing runs; a number is taken only when the whole argument is one within
// its bounds, so neither "--help" nor "10MB" is ever measured as a size. A refused command line
// is said on stderr with the usage, and the bench ends with kBadArguments before it writes or
// starts anything.
//
//   const CBenchArgs args(argc, argv, "[size in MB] [folder]", "GetFileMd5 against md5sum ...", 2);
//   if (args.HelpAsked()) return args.PrintHelp();
//   long long megabytes = 200;
//   std::string folder = "/tmp";
//   if (!args.Known() || !args.Number(0, "size in MB", 1, 16384, megabytes) || !args.Folder(1, folder))
//     return CBenchArgs::kBadArguments;
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

class CBenchArgs {
 public:
  static constexpr int kBadArguments = 2;

  // `usage`: the arguments after the program's name; `about`: what it measures against what,
  // with its defaults and where it works; at most `positional` arguments besides `flags`.
  CBenchArgs(int argc, char** argv, const char* usage, const char* about, size_t positional,
             std::initializer_list<const char*> flags = {})
      : m_usage(usage), m_about(about), m_most(positional) {
    const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    m_program = slash ? slash + 1 : argc > 0 ? argv[0] : "bench";
    for (int i = 1; i < argc; ++i) {
      const std::string argument = argv[i];
      bool flag = false;
      for (const char* name : flags) flag = flag || argument == name;
      if (argument == "--help" || argument == "-h") m_help = true;
      else if (flag) m_flags.push_back(argument);
      else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') m_unknown.push_back(argument);
      else m_positional.push_back(argument);
    }
  }

  bool HelpAsked() const { return m_help; }
  int PrintHelp() const {
    std::printf("usage: %s %s\n%s\n", m_program.c_str(), m_usage.c_str(), m_about.c_str());
    return 0;
  }

  // False, said on stderr, for an option the bench does not take or one argument too many.
  bool Known() const {
    if (!m_unknown.empty()) return Refuse("unknown option " + m_unknown.front());
    if (m_positional.size() > m_most) return Refuse("too many arguments");
    return true;
  }

  bool Flag(const char* name) const {
    for (const std::string& flag : m_flags)
      if (flag == name) return true;
    return false;
  }

  // The positional argument `index` (0 = the first) as a whole number from `least` to `most`
  // into `value`; absent, `value` keeps its default. False, said on stderr, for anything else.
  template <typename Integer>
  bool Number(size_t index, const char* what, long long least, long long most, Integer& value) const {
    if (index >= m_positional.size()) return true;
    const std::string& text = m_positional[index];
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || number < least || number > most)
      return Refuse("the " + std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
                    std::to_string(most) + ", not \"" + text + "\"");
    value = static_cast<Integer>(number);
    return true;
  }

  // The positional argument `index` as a folder that exists, into `folder`; absent, `folder`
  // keeps its default. False, said on stderr, for anything else: a bench never makes the folder
  // it was given, nor finds out midway that it cannot write there.
  bool Folder(size_t index, std::string& folder) const {
    if (index >= m_positional.size()) return true;
    const std::string& text = m_positional[index];
    std::error_code error;
    if (!std::filesystem::is_directory(text, error)) return Refuse("no such folder: \"" + text + "\"");
    folder = text;
    return true;
  }

 private:
  bool Refuse(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\nusage: %s %s (--help tells more)\n", m_program.c_str(), why.c_str(),
                 m_program.c_str(), m_usage.c_str());
    return false;
  }

  std::string m_program;
  const std::string m_usage;
  const std::string m_about;
  const size_t m_most;
  bool m_help = false;
  std::vector<std::string> m_flags;
  std::vector<std::string> m_unknown;
  std::vector<std::string> m_positional;
};
