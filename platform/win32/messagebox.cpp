/*
 * Answers Win32 message boxes either by showing a Qt dialog built from the uType bits or, when a
 * script file is named in the environment, by taking the next result name from that file without
 * showing anything. Either way, each box and its answer can be appended as a JSON line to a
 * transcript. CFileLock, an flock held on an open descriptor, guards both the script position and
 * the transcript writes, so several processes can share the same files. ButtonsFor and IconFor
 * translate the type's button, icon and default-button fields, and kResultNames maps both ways
 * between result names and ids. The win32 functions give modal dialogs the same script and
 * transcript.
 */
#include "platform/win32/messagebox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace {

// clang-format off
const std::pair<const char*, int> kResultNames[] = {
    {"IDOK", IDOK},         {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
    {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},       {"IDNO", IDNO},       {"IDCLOSE", IDCLOSE},
    {"IDHELP", IDHELP},     {"IDTRYAGAIN", IDTRYAGAIN}, {"IDCONTINUE", IDCONTINUE}};

// The match is exact and case-sensitive, so "idok" falls through to 0 with a message; surrounding
// whitespace is already gone because NextScriptLine trims each line.
int ResultFromName(const std::string& name) {
  for (const auto& [text, id] : kResultNames)
    if (name == text) return id;
  std::fprintf(stderr, "MessageBoxW: unknown answer \"%s\" in the script; the box returns 0\n", name.c_str());
  return 0;
}
// clang-format on

const char* NameOfResult(int id) {
  // Used only for the transcript: 0 and any id outside the table give nullptr, which AnswerJson
  // writes as null.
  for (const auto& [text, value] : kResultNames)
    if (value == id) return text;
  return nullptr;
}

// Strips spaces, tabs, CR and LF at both ends: "  IDYES\r" becomes "IDYES", and a line of only
// whitespace becomes empty, which NextScriptLine skips.
std::string Trimmed(const std::string& line) {
  size_t begin = line.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = line.find_last_not_of(" \t\r\n");
  return line.substr(begin, end - begin + 1);
}

// Holds an exclusive lock on a file for its lifetime.
class CFileLock {
 public:
  // O_CREAT with mode 0600 makes the file on first use; flock is retried only when a signal
  // interrupts it. A failed open leaves m_fd negative, which both callers check through Fd().
  CFileLock(const std::string& path, int flags) : m_fd(open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0)
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
  }
  // Closing the descriptor releases the flock, so the lock lasts exactly as long as the object.
  ~CFileLock() {
    if (m_fd >= 0) close(m_fd);
  }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

// The next unused line of the script; the position lives beside the script so that the
// boxes of several processes of one run take the answers in turn. Empty when none is left.
std::string NextScriptLine(const std::string& script) {
  // The lock is held until return, so reading the count, reading the script and storing the new
  // count form one step, and two processes cannot take the same line.
  CFileLock position(script + ".pos", O_RDWR);
  if (position.Fd() < 0) {
    std::fprintf(stderr, "cannot keep the script position beside %s\n", script.c_str());
    return std::string();
  }
  char buf[32] = {};
  // Up to 31 bytes of decimal text from offset 0; a new, empty file reads nothing and counts as 0
  // lines used.
  ssize_t n = pread(position.Fd(), buf, sizeof(buf) - 1, 0);
  // strtoul stops at the first non-digit, so text that is not a number counts as 0 and the answers
  // start again from the first.
  size_t used = n > 0 ? std::strtoul(buf, nullptr, 10) : 0;

  std::ifstream in(script);
  std::vector<std::string> answers;
  // The script is reread on every call, so lines added during a run reach later boxes; blank lines
  // do not count toward the position.
  for (std::string line; std::getline(in, line);)
    if (!Trimmed(line).empty()) answers.push_back(Trimmed(line));
  // With three answers and "3" stored, nothing is returned and the stored count stays as it is.
  if (used >= answers.size()) return std::string();

  // The stored count is one past the line handed out: returning answers[0] stores "1".
  std::string next = std::to_string(used + 1);
  // Truncating first leaves only the new number in the file; on a failed write the answer is still
  // returned after the message.
  if (ftruncate(position.Fd(), 0) != 0 || pwrite(position.Fd(), next.data(), next.size(), 0) < 0)
    std::fprintf(stderr, "cannot advance the script position of %s\n", script.c_str());
  return answers[used];
}

// An exhausted script gives 0 silently; an unknown name gives 0 with the message from
// ResultFromName.
int NextScriptedAnswer(const std::string& script) {
  std::string line = NextScriptLine(script);
  return line.empty() ? 0 : ResultFromName(line);
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof(esc), "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string AnswerJson(int answer) {
  const char* name = NameOfResult(answer);
  return name ? JsonString(name) : std::string("null");
}

// The append is made under the same flock, so lines from several processes never interleave; a
// short write is reported and not retried.
void AppendLine(const std::string& transcript, const std::string& line) {
  CFileLock lock(transcript, O_WRONLY | O_APPEND);
  if (lock.Fd() < 0 || write(lock.Fd(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "MessageBoxW: cannot append to the transcript %s\n", transcript.c_str());
}

// caption is never null here because MessageBoxW replaces it first; a null text is written as an
// empty string.
void AppendToTranscript(const std::string& transcript, LPCWSTR text, LPCWSTR caption, UINT type, int answer) {
  AppendLine(transcript, "{\"caption\":" + JsonString(win32::WideToUtf8(caption)) +
                             ",\"text\":" + JsonString(win32::WideToUtf8(text ? text : L"")) +
                             ",\"type\":" + std::to_string(type) + ",\"answer\":" + AnswerJson(answer) + "}\n");
}

const char* ScriptPath() {
  const char* script = std::getenv("PLATFORM_MESSAGEBOX_SCRIPT");
  return script && *script ? script : nullptr;
}

const char* TranscriptPath() {
  const char* transcript = std::getenv("PLATFORM_MESSAGEBOX_TRANSCRIPT");
  return transcript && *transcript ? transcript : nullptr;
}

// When another kind of Qt application object already exists, qobject_cast yields null and
// ShowDialog refuses. The statics outlive the QApplication, which keeps references to argc and
// argv.
QApplication* Application() {
  if (!QCoreApplication::instance()) {
    // Kept for the life of the process, as the program's own application would be.
    static int s_argc = 1;
    static char s_name[] = "messagebox";
    static char* s_argv[] = {s_name, nullptr};
    new QApplication(s_argc, s_argv);
  }
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Order matters: the default-button index counts into this list. Any other type value falls back
// to a single OK.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsFor(UINT type) {
  using B = QMessageBox;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO: return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL: return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    // Qt's Retry and Ignore buttons stand in here but answer IDTRYAGAIN and IDCONTINUE.
    case MB_CANCELTRYCONTINUE: return {{B::Cancel, IDCANCEL}, {B::Retry, IDTRYAGAIN}, {B::Ignore, IDCONTINUE}};
    default: return {{B::Ok, IDOK}};
  }
}

QMessageBox::Icon IconFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowDialog(LPCWSTR text, LPCWSTR caption, UINT type) {
  if (!Application()) {
    std::fprintf(stderr, "MessageBoxW: the process runs a non-widget Qt application; no box can be shown\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  QMessageBox box(IconFor(type), QString::fromWCharArray(caption), QString::fromWCharArray(text ? text : L""));
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (const auto& [standard, id] : ButtonsFor(type)) buttons.emplace_back(box.addButton(standard), id);
  // The shifted field is a zero-based index: MB_DEFBUTTON2 (0x100) gives 1, the second button;
  // MB_DEFBUTTON3 on MB_YESNO gives 2, past the end, leaving Qt's own default.
  size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex < buttons.size()) box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));
  if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  for (const auto& [button, id] : buttons)
    if (box.clickedButton() == button) return id;
  // Closed without a button: Windows answers Cancel where there is one, else the only button.
  for (const auto& [button, id] : buttons)
    if (id == IDCANCEL) return id;
  // A box whose only button is OK answers IDOK when closed, while Yes/No, having no Cancel,
  // answers 0.
  return buttons.size() == 1 ? buttons[0].second : 0;
}

}  // namespace

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  // Replaced before both the dialog and the transcript, so the transcript records this title too.
  if (!caption) caption = L"Error";  // the title Windows gives a box without one
  const char* script = ScriptPath();
  // A scripted answer is taken as it stands, even when the box has no such button.
  int answer = script ? NextScriptedAnswer(script) : ShowDialog(text, caption, type);
  // Written once the answer is known, for scripted and shown boxes alike, including answer 0.
  if (const char* transcript = TranscriptPath()) AppendToTranscript(transcript, text, caption, type, answer);
  return answer;
}

namespace win32 {

// Shares the position file and its lock with the boxes but returns the trimmed line without
// mapping it to an id.
std::string NextAnswerLine(const std::string& script) { return ::NextScriptLine(script); }

bool IsMessageBoxScripted() { return ScriptPath() != nullptr; }

int NextScriptedAnswer() {
  const char* script = ScriptPath();
  // 0 both when no script is named and when the script is used up.
  return script ? ::NextScriptedAnswer(script) : 0;
}

void NoteScriptedDialog(UINT templateId, LPCWSTR title, int answer) {
  const char* transcript = TranscriptPath();
  if (!transcript) return;
  AppendLine(transcript, "{\"dialog\":" + std::to_string(templateId) +
                             ",\"title\":" + JsonString(win32::WideToUtf8(title ? title : L"")) +
                             ",\"answer\":" + AnswerJson(answer) + "}\n");
}

}  // namespace win32
