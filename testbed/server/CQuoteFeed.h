// The quote feed of the testbed. GET /quotes/stream answers with an endless chunked body of
// JSON lines, one tick a line:
//   {"code":"600000","market":1,"latest":10.52,"prev_close":10.31,"pe":5.12,"pb":0.48}
// POST /quotes hands the lines of its body (each a JSON object) to every stream open at that
// moment, as they were posted. DIR/quotes/ticks.jsonl, when present, is replayed to each
// stream from its first line, in a loop: a line leaves its "after_ms" (default 1000, at
// least 1) after the one before it, or after the stream opened; the line is sent whole,
// "after_ms" included. A stream that had nothing to send for a second sends an empty line:
// writing is the only way to notice a reader that went away and free its worker. Readers
// skip empty lines. A flood stream (a script's "endless" rule with a body) sends its body
// again and again, as fast as the reader takes it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

namespace testbed {

class CQuoteFeed {
 public:
  CQuoteFeed(std::string dataDir, const std::atomic<bool>& stopping)
      : m_dataDir(std::move(dataDir)), m_stopping(stopping) {}

  // Makes the response a stream. The stream is registered before the headers leave, so a
  // reader that has the headers receives every line posted after that.
  void OpenStream(httplib::Response& res);
  // Makes the response a stream of `body` repeated without end (nothing posted or replayed).
  void OpenFlood(httplib::Response& res, const std::string& body);
  // The number of open streams the lines reached, or -1 with the reason when a line is no
  // JSON object (then nothing is sent).
  int Post(const std::string& body, std::string& error);
  // Lets every stream end at once when the server stops.
  void WakeAll();
  // Waits (at most `limit`) until every stream has sent its last chunk, so that stopping the
  // server closes no stream in the middle of its end.
  void WaitForStreamsToEnd(std::chrono::milliseconds limit);

  struct Tick {
    std::string line;
    int64_t afterMs = 1000;
  };
  struct Stream;
  class CReader;
  class CFlood;

 private:
  std::vector<Tick> ReadReplay() const;
  void Remove(const Stream* stream);

  std::string m_dataDir;
  const std::atomic<bool>& m_stopping;
  std::mutex m_lock;
  std::condition_variable m_streamEnded;
  std::vector<std::shared_ptr<Stream>> m_streams;
};

}  // namespace testbed
