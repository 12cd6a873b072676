/*
 * Keeps one libcurl GET of the feed open on a single stream thread and splits its body into lines
 * for the callback. SetWanted and Stop change m_wanted, m_url and m_stopping under m_lock and
 * raise the atomic m_abort, which the progress callback and OnBody poll to end curl_easy_perform
 * early. Run waits until something is wanted, reads one stream through ReadOnce, then pauses
 * before reopening unless the URL changed. The first SetWanted that wants something starts the
 * thread; Stop, also called by the destructor, joins it.
 */
#include "outside/datahub/QuoteStream.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "outside/datahub/DataHubSupport.h"
#include "outside/datahub/HttpGet.h"

namespace datahub {
namespace {

constexpr int kFirstPauseMs = 250;
constexpr int kLongestPauseMs = 8000;
// With CURLOPT_LOW_SPEED_LIMIT at 1 byte per second, a stream that sends nothing for this many
// seconds fails with a timeout.
constexpr long kSilentSeconds = 5;

// A nonzero return makes libcurl abort the transfer.
int AbortWhenSet(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

CQuoteStream::CQuoteStream(std::function<LineVerdict(const std::string&)> onLine) : m_onLine(std::move(onLine)) {}

CQuoteStream::~CQuoteStream() { Stop(); }

void CQuoteStream::SetWanted(bool wanted, const std::string& url) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_stopping) return;
  wanted = wanted && !url.empty();
  // The stream under way is already the one asked for, so it keeps running.
  if (wanted && m_wanted && url == m_url) return;
  // Run clears m_abort before each stream, so this ends only the current one.
  m_abort = m_wanted;  // a stream of another URL, or one no longer wanted, closes
  m_wanted = wanted;
  m_url = url;
  // Once started, the thread is kept and later changes reach it through m_wake; after Stop the
  // early return above means no thread starts again.
  if (wanted && !m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  m_wake.notify_all();
}

void CQuoteStream::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    m_abort = true;
  }
  m_wake.notify_all();
  // Joined outside m_lock, because Run takes the lock on its way out.
  if (m_thread.joinable()) m_thread.join();
}

void CQuoteStream::Run() {
  int pauseMs = kFirstPauseMs;
  for (;;) {
    std::string url;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [this] { return m_stopping || m_wanted; });
      if (m_stopping) return;
      url = m_url;
      m_abort = false;
    }
    const bool delivered = ReadOnce(url);
    // A stream that delivered nothing doubles the pause: from 250, three such streams in a row
    // wait 500, 1000 and 2000 ms, capped at 8000; any delivery resets it to 250.
    pauseMs = delivered ? kFirstPauseMs : std::min(pauseMs * 2, kLongestPauseMs);
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_stopping) return;
    if (!m_wanted || m_url != url) continue;  // closed on purpose: no pause
    LogLine(L"the quote stream ended; opening it again in " + std::to_wstring(delivered ? kFirstPauseMs : pauseMs) +
            L" ms: " + Wide(url));
    // The predicate keeps a spurious wakeup from cutting the pause short; Stop, an unwanted feed
    // or a new URL ends it early.
    m_wake.wait_for(guard, std::chrono::milliseconds(delivered ? kFirstPauseMs : pauseMs),
                    [this, &url] { return m_stopping || !m_wanted || m_url != url; });
  }
}

bool CQuoteStream::ReadOnce(const std::string& url) {
  // Line state is per stream, so a half line of the previous stream cannot join this one; the
  // left-out counts and summary time carry across streams.
  m_partial.clear();
  m_dropping = false;
  m_delivered = false;
  m_garbage = false;
  m_unreadableRun = 0;
  if (!IsHttpUrl(url)) {
    LogLine(L"the quote stream is no http or https URL: " + Wide(url));
    return false;
  }
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  // Counts as a stream that delivered nothing, so the pause grows.
  if (!curl) return false;
  // Stays valid until curl_easy_cleanup, which runs before this function returns.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  ApplyTransferRules(curl);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kSilentSeconds);
  // An HTTP status of 400 or above fails the transfer instead of delivering the error body as
  // lines.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  // Without this the progress callback is never called, and m_abort could not stop a silent
  // stream.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenSet);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_abort);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // Checked before m_delivered, which OnBody has set: a garbage stream returns false.
  if (m_garbage) {
    LogLine(L"the quote stream sent " + std::to_wstring(kLongestUnreadableRun) +
            L" lines in a row that do not read and is closed: " + Wide(url));
    return false;  // the pause before the next stream grows
  }
  // A stream ended through m_abort is not logged as a failure.
  if (code != CURLE_OK && !m_abort)
    LogLine(L"the quote stream failed (" + Wide(*error ? error : curl_easy_strerror(code)) + L"): " + Wide(url));
  // True once any chunk arrived, even if the stream then failed.
  return m_delivered;
}

// LINE_UNKNOWN_STOCK lines neither lengthen nor break the unreadable run.
bool CQuoteStream::Count(LineVerdict verdict, const std::string& line) {
  if (verdict == LINE_TAKEN) {
    m_unreadableRun = 0;
    return true;
  }
  if (verdict == LINE_UNREADABLE) {
    ++m_leftUnreadable;
    ++m_unreadableRun;
  } else {
    ++m_leftUnknown;
  }
  m_lastLeft = line.substr(0, 200);
  const auto now = std::chrono::steady_clock::now();
  // The first left-out line is logged at once, later ones at most every kSummaryEvery; a summary
  // is written only when a line is left out, so counts may wait for the next one.
  if (!m_summarised || now - m_lastSummary >= kSummaryEvery) {
    LogLine(L"quote lines left out: " + std::to_wstring(m_leftUnreadable) + L" that do not read, " +
            std::to_wstring(m_leftUnknown) + L" for stocks the centre does not know; the last: " + Wide(m_lastLeft));
    m_leftUnreadable = 0;
    m_leftUnknown = 0;
    m_lastSummary = now;
    m_summarised = true;
  }
  // For example, the 1000th unreadable line in a row returns false.
  return m_unreadableRun < kLongestUnreadableRun;
}

size_t CQuoteStream::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* stream = static_cast<CQuoteStream*>(self);
  const size_t n = size * count;
  // Returning fewer bytes than n makes libcurl fail the transfer with a write error, ending it at
  // once.
  if (stream->m_abort) return 0;
  // Set even for a chunk of empty idle lines, so a live but quiet feed keeps the short pause.
  stream->m_delivered = true;
  for (size_t i = 0; i < n; ++i) {
    if (data[i] != '\n') {
      if (stream->m_dropping) continue;
      // A line reaching kLongestLine is counted once as unreadable, and the rest of it is skipped
      // until its newline clears m_dropping.
      if (stream->m_partial.size() >= kLongestLine) {
        stream->m_dropping = true;
        if (!stream->Count(LINE_UNREADABLE, stream->m_partial)) {
          stream->m_garbage = true;
          return 0;  // closes the stream
        }
        stream->m_partial.clear();
        continue;
      }
      stream->m_partial.push_back(data[i]);
      continue;
    }
    // Drops the CR of a CRLF ending.
    if (!stream->m_partial.empty() && stream->m_partial.back() == '\r') stream->m_partial.pop_back();
    // Empty lines are the feed's sign of life, no quotes.
    if (!stream->m_dropping && !stream->m_partial.empty()) {
      if (!stream->Count(stream->m_onLine(stream->m_partial), stream->m_partial)) {
        stream->m_garbage = true;
        return 0;  // closes the stream
      }
    }
    stream->m_partial.clear();
    stream->m_dropping = false;
  }
  return n;
}

}  // namespace datahub
