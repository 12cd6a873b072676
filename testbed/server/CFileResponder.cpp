/*
 * Serves a file from disk as an httplib response, shaped by an optional ScriptRule. The rule can
 * add headers, refuse ranges, throttle to a byte rate, cut or stall the body after a byte count,
 * or make the body endless. Respond opens the file into a shared OpenFile, which the
 * content-provider lambdas capture. The descriptor therefore stays open until httplib drops the
 * provider. OpenFile's sent and start drive the pacing and the cut and stall limits. The lambdas
 * hold a reference to the responder's m_stopping, so a stopping server ends pacing, stalls and
 * endless bodies.
 */
#include "CFileResponder.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace testbed {

namespace {

// The largest read per provider call; each OpenFile's buffer has this size.
constexpr size_t kChunk = 64 * 1024;
// The longest a stalled body waits before it ends.
constexpr auto kLongestStall = std::chrono::seconds(120);

struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  // Whatever path Respond takes after open, the descriptor is closed once the last holder of the
  // shared state goes.
  ~OpenFile() { close(fd); }
  int fd;
  int64_t sent = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::vector<char> buffer = std::vector<char>(kChunk);
};

// Holds a throttled body back until its rate allows the next bytes.
void Pace(const OpenFile& state, const ScriptRule& r, const std::atomic<bool>& stopping) {
  // The rate is in bytes per second; zero or less means no throttle.
  if (r.rate <= 0) return;
  for (;;) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - state.start).count();
    // At rate 1000, 0.5 s after the start the allowance is 500 bytes. With 500 already sent the
    // loop sleeps in 5 ms steps until the allowance passes 500.
    if (state.sent < static_cast<int64_t>(seconds * r.rate) || stopping) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  // The match is case-sensitive, so "logo.PNG" falls through to application/octet-stream.
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

std::string CFileResponder::ContentTypeOf(const std::string& file) {
  if (EndsWith(file, ".xml")) return "text/xml";
  if (EndsWith(file, ".json")) return "application/json";
  if (EndsWith(file, ".txt")) return "text/plain; charset=utf-8";
  if (EndsWith(file, ".html") || EndsWith(file, ".htm")) return "text/html; charset=utf-8";
  if (EndsWith(file, ".js")) return "text/javascript; charset=utf-8";
  if (EndsWith(file, ".css")) return "text/css; charset=utf-8";
  if (EndsWith(file, ".png")) return "image/png";
  if (EndsWith(file, ".ico")) return "image/x-icon";
  if (EndsWith(file, ".pdf")) return "application/pdf";
  return "application/octet-stream";
}

bool CFileResponder::Respond(const httplib::Request& req, httplib::Response& res, const std::string& file,
                             const std::string& contentType, const ScriptRule* rule) const {
  // O_CLOEXEC keeps the descriptor out of child processes started with exec.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto state = std::make_shared<OpenFile>(fd);
  struct stat st {};
  // Directories and other non-regular files are refused; state's destructor closes fd.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;

  const ScriptRule plain;
  // r is a local copy because the providers run after Respond has returned and capture the rule by
  // value.
  const ScriptRule r = rule ? *rule : plain;
  bool rangesAnnounced = false;
  // An Accept-Ranges given by the rule, in any letter case, stops the default below from being
  // added.
  for (const auto& [name, value] : r.headers) {
    res.set_header(name.c_str(), value);
    if (strcasecmp(name.c_str(), "Accept-Ranges") == 0) rangesAnnounced = true;
  }
  if (r.noRanges) {
    // The request object is ours for the length of this call; emptying its ranges makes
    // httplib answer 200 with the whole file, like a server that knows no ranges. httplib
    // announces ranges on its own in HEAD answers unless the header is already there.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (!rangesAnnounced) res.set_header("Accept-Ranges", "none");
  } else if (!rangesAnnounced) {
    res.set_header("Accept-Ranges", "bytes");
  }

  // The providers capture this by reference, so the responder must outlive every response it
  // began.
  const std::atomic<bool>& stopping = m_stopping;
  if (r.endless) {
    // A body that never ends: the file, then blanks until the client leaves or the server
    // stops; chunked, so no length announces the end (a throttled rate still applies).
    res.set_chunked_content_provider(contentType, [state, r, &stopping](size_t, httplib::DataSink& sink) {
      if (stopping) return false;
      Pace(*state, r, stopping);
      size_t want = kChunk;
      // A chunk is a fiftieth of a second's bytes, at least one: rate 10000 gives 200 bytes per
      // call.
      if (r.rate > 0) want = std::min(kChunk, static_cast<size_t>(std::max<int64_t>(1, r.rate / 50)));
      ssize_t got = pread(state->fd, state->buffer.data(), want, static_cast<off_t>(state->sent));
      // Past the end of the file, or on a read error, the chunk becomes want blanks.
      if (got <= 0) {
        std::fill(state->buffer.begin(), state->buffer.begin() + static_cast<std::ptrdiff_t>(want), ' ');
        got = static_cast<ssize_t>(want);
      }
      state->sent += got;
      // sink.write answers false once the client has gone, which ends the stream.
      return sink.write(state->buffer.data(), static_cast<size_t>(got));
    });
    return true;
  }
  res.set_content_provider(static_cast<size_t>(st.st_size), contentType,
                           [state, r, &stopping](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Returning false ends the body short of the announced file size.
                             if (r.cutAfter >= 0 && state->sent >= r.cutAfter) return false;
                             if (r.stallAfter >= 0 && state->sent >= r.stallAfter) {
                               const auto until = std::chrono::steady_clock::now() + kLongestStall;
                               while (!stopping && std::chrono::steady_clock::now() < until)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               return false;
                             }
                             Pace(*state, r, stopping);
                             // sent counts this response's bytes while offset places them. With
                             // cutAfter 100000 and 98304 already sent, a 65536-byte request is cut
                             // to 1696.
                             int64_t want = static_cast<int64_t>(std::min(length, kChunk));
                             if (r.rate > 0) want = std::min<int64_t>(want, std::max<int64_t>(1, r.rate / 50));
                             if (r.cutAfter >= 0) want = std::min(want, r.cutAfter - state->sent);
                             if (r.stallAfter >= 0) want = std::min(want, r.stallAfter - state->sent);
                             const ssize_t got = pread(state->fd, state->buffer.data(), static_cast<size_t>(want),
                                                       static_cast<off_t>(offset));
                             // A failed or empty read ends the body.
                             if (got <= 0) return false;
                             state->sent += got;
                             return sink.write(state->buffer.data(), static_cast<size_t>(got));
                           });
  return true;
}

}  // namespace testbed
