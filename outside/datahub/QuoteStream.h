// The reader of the quote feed: while wanted, one thread holds a GET of the feed's URL open
// and hands each non-empty line of its body to `onLine` (on that thread). A stream that ends,
// fails or stays silent for 5 seconds (the feed sends an empty line each idle second) is
// opened again after a pause that doubles from 250 ms up to 8 s and starts over once a stream
// delivered. Not wanted, the thread closes its stream and waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace datahub {

class CQuoteStream {
 public:
  static constexpr size_t kLongestLine = 64 * 1024;  // a longer line is dropped (logged)

  explicit CQuoteStream(std::function<void(std::string&&)> onLine);
  ~CQuoteStream();
  CQuoteStream(const CQuoteStream&) = delete;
  CQuoteStream& operator=(const CQuoteStream&) = delete;

  // Reads `url` (UTF-8) from now on; an empty URL or false stops reading.
  void SetWanted(bool wanted, const std::string& url);
  // Ends the thread (joined).
  void Stop();

 private:
  void Run();
  // One stream from opening to its end; true when it delivered anything.
  bool ReadOnce(const std::string& url);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);

  std::function<void(std::string&&)> m_onLine;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::string m_url;
  bool m_wanted = false;
  bool m_stopping = false;
  std::atomic<bool> m_abort{false};  // the stream under way should close
  std::thread m_thread;
  std::string m_partial;    // the stream thread's unfinished line
  bool m_dropping = false;  // skipping the rest of an overlong line
  bool m_delivered = false;
};

}  // namespace datahub
