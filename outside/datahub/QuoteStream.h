// The reader of the quote feed: while wanted, one thread holds a GET of the feed's URL open
// and hands each non-empty line of its body to `onLine` (on that thread), which says what
// became of it. A stream that ends, fails or stays silent for 5 seconds (the feed sends an
// empty line each idle second) is opened again after a pause that doubles from 250 ms up to
// 8 s and starts over once a stream delivered. Not wanted, the thread closes its stream and
// waits.
//
// Lines left out (those that do not read, a line over 64 KiB, quotes of stocks the centre
// does not know) are counted, and the counts logged at most every 5 seconds, so a feed of
// garbage cannot fill the disk. After 1000 lines in a row that do not read, the stream is
// closed as a stream of garbage and counts as one that delivered nothing: the pause before
// the next one grows.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace datahub {

class CQuoteStream {
 public:
  enum LineVerdict { LINE_TAKEN, LINE_UNKNOWN_STOCK, LINE_UNREADABLE };

  static constexpr size_t kLongestLine = 64 * 1024;        // a longer line does not read
  static constexpr int kLongestUnreadableRun = 1000;       // then the stream is closed
  static constexpr std::chrono::seconds kSummaryEvery{5};  // the left-out lines' log

  explicit CQuoteStream(std::function<LineVerdict(const std::string&)> onLine);
  ~CQuoteStream();
  CQuoteStream(const CQuoteStream&) = delete;
  CQuoteStream& operator=(const CQuoteStream&) = delete;

  // Reads `url` (UTF-8) from now on; an empty URL or false stops reading.
  void SetWanted(bool wanted, const std::string& url);
  // Ends the thread (joined).
  void Stop();

 private:
  void Run();
  // One stream from opening to its end; true when it delivered anything and was no garbage.
  bool ReadOnce(const std::string& url);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  // The line's verdict counted; false when the stream is to be closed as garbage.
  bool Count(LineVerdict verdict, const std::string& line);

  std::function<LineVerdict(const std::string&)> m_onLine;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::string m_url;
  bool m_wanted = false;
  bool m_stopping = false;
  std::atomic<bool> m_abort{false};  // the stream under way should close
  std::thread m_thread;

  // The stream thread's own.
  std::string m_partial;    // the unfinished line
  bool m_dropping = false;  // skipping the rest of an overlong line
  bool m_delivered = false;
  bool m_garbage = false;         // closed after a run of lines that do not read
  int m_unreadableRun = 0;        // lines in a row that did not read
  uint64_t m_leftUnreadable = 0;  // left out since the last summary
  uint64_t m_leftUnknown = 0;
  std::string m_lastLeft;  // the last line left out, cut to 200 bytes
  std::chrono::steady_clock::time_point m_lastSummary;
  bool m_summarised = false;  // a summary was logged before
};

}  // namespace datahub
