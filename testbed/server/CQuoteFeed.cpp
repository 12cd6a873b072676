#include "CQuoteFeed.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>

#include <json/json.h>

namespace testbed {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKeepAlive = std::chrono::seconds(1);
// Longest sleep between looks at the stop flag.
constexpr auto kLongestWait = std::chrono::milliseconds(100);

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ParseObject(const std::string& line, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(line.data(), line.data() + line.size(), &out, &errors) && out.isObject();
}

}  // namespace

struct CQuoteFeed::Stream {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::string> posted;
  bool flood = false;  // sends its own body only; posts pass it by
};

// One reader's side of a stream: the replay position and the keep-alive clock, touched only
// by the worker that writes the stream. Its end (the response gone) unregisters the stream.
class CQuoteFeed::CReader {
 public:
  CReader(CQuoteFeed& feed, std::shared_ptr<Stream> stream, std::vector<Tick> replay)
      : m_feed(feed), m_stream(std::move(stream)), m_replay(std::move(replay)) {
    m_lastWrite = Clock::now();
    if (!m_replay.empty()) m_due = m_lastWrite + std::chrono::milliseconds(m_replay[0].afterMs);
  }
  ~CReader() { m_feed.Remove(m_stream.get()); }

  // The next line to send (empty: keep-alive); false once the server stops.
  bool Next(std::string& line) {
    std::unique_lock<std::mutex> guard(m_stream->lock);
    for (;;) {
      if (m_feed.m_stopping) return false;
      const auto now = Clock::now();
      if (!m_stream->posted.empty()) {
        line = std::move(m_stream->posted.front());
        m_stream->posted.pop_front();
        m_lastWrite = now;
        return true;
      }
      if (!m_replay.empty() && now >= m_due) {
        line = m_replay[m_next].line;
        m_next = (m_next + 1) % m_replay.size();
        m_due = now + std::chrono::milliseconds(m_replay[m_next].afterMs);
        m_lastWrite = now;
        return true;
      }
      if (now - m_lastWrite >= kKeepAlive) {
        line.clear();
        m_lastWrite = now;
        return true;
      }
      auto until = std::min(m_lastWrite + kKeepAlive, now + kLongestWait);
      if (!m_replay.empty()) until = std::min(until, m_due);
      m_stream->wake.wait_until(guard, until);
    }
  }

 private:
  CQuoteFeed& m_feed;
  std::shared_ptr<Stream> m_stream;
  std::vector<Tick> m_replay;
  size_t m_next = 0;
  Clock::time_point m_due;
  Clock::time_point m_lastWrite;
};

// A flood's side of a stream: registered while it lives, so that stopping waits for its end.
class CQuoteFeed::CFlood {
 public:
  CFlood(CQuoteFeed& feed, std::shared_ptr<Stream> stream, const std::string& body)
      : m_feed(feed), m_stream(std::move(stream)) {
    // Whole copies of the body up to 64 KiB a chunk: few writes, the reader's pace.
    do m_chunk += body;
    while (!body.empty() && m_chunk.size() < 64 * 1024);
  }
  ~CFlood() { m_feed.Remove(m_stream.get()); }
  const std::string& Chunk() const { return m_chunk; }

 private:
  CQuoteFeed& m_feed;
  std::shared_ptr<Stream> m_stream;
  std::string m_chunk;
};

void CQuoteFeed::OpenFlood(httplib::Response& res, const std::string& body) {
  auto stream = std::make_shared<Stream>();
  stream->flood = true;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams.push_back(stream);
  }
  auto flood = std::make_shared<CFlood>(*this, stream, body);
  const std::atomic<bool>& stopping = m_stopping;
  res.set_chunked_content_provider("application/x-ndjson", [flood, &stopping](size_t, httplib::DataSink& sink) {
    if (stopping || flood->Chunk().empty()) {
      sink.done();
      return true;
    }
    return sink.write(flood->Chunk().data(), flood->Chunk().size());
  });
}

void CQuoteFeed::OpenStream(httplib::Response& res) {
  auto stream = std::make_shared<Stream>();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams.push_back(stream);
  }
  auto reader = std::make_shared<CReader>(*this, stream, ReadReplay());
  // A type that httplib never compresses, so every line leaves as its own chunk.
  res.set_chunked_content_provider("application/x-ndjson", [reader](size_t, httplib::DataSink& sink) {
    std::string line;
    if (!reader->Next(line)) {
      sink.done();
      return true;
    }
    line += '\n';
    return sink.write(line.data(), line.size());
  });
}

int CQuoteFeed::Post(const std::string& body, std::string& error) {
  std::vector<std::string> lines;
  std::istringstream in(body);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trim(line);
    if (line.empty()) continue;
    Json::Value tick;
    if (!ParseObject(line, tick)) {
      error = "line " + std::to_string(number) + " is no JSON object";
      return -1;
    }
    lines.push_back(line);
  }
  std::lock_guard<std::mutex> guard(m_lock);
  int reached = 0;
  for (const auto& stream : m_streams) {
    if (stream->flood) continue;
    {
      std::lock_guard<std::mutex> streamGuard(stream->lock);
      stream->posted.insert(stream->posted.end(), lines.begin(), lines.end());
    }
    stream->wake.notify_all();
    ++reached;
  }
  return reached;
}

void CQuoteFeed::WakeAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& stream : m_streams) {
    // Taking the stream's lock orders the wake after a reader's look at the stop flag.
    std::lock_guard<std::mutex> streamGuard(stream->lock);
    stream->wake.notify_all();
  }
}

std::vector<CQuoteFeed::Tick> CQuoteFeed::ReadReplay() const {
  std::vector<Tick> ticks;
  const std::string file = m_dataDir + "/quotes/ticks.jsonl";
  std::ifstream in(file, std::ios::binary);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trim(line);
    if (line.empty()) continue;
    Json::Value tick;
    if (!ParseObject(line, tick)) {
      std::cerr << "testbed-server: " << file << ": line " << number << " is no JSON object" << std::endl;
      continue;
    }
    const Json::Value& after = tick["after_ms"];
    // At least 1 ms, so a file of zero pauses cannot spin a worker; at most a day.
    const double pause = after.isNumeric() ? after.asDouble() : 1000;
    ticks.push_back({line, static_cast<int64_t>(std::clamp(pause, 1.0, 86400000.0))});
  }
  return ticks;
}

void CQuoteFeed::Remove(const Stream* stream) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_streams.erase(
      std::remove_if(m_streams.begin(), m_streams.end(), [stream](const auto& s) { return s.get() == stream; }),
      m_streams.end());
  m_streamEnded.notify_all();
}

void CQuoteFeed::WaitForStreamsToEnd(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_streamEnded.wait_for(guard, limit, [this] { return m_streams.empty(); });
}

}  // namespace testbed
