// The report requests in flight: at most four worker threads take the queued requests in
// order and fetch them (HttpGet); each result goes to the `done` call on the worker's thread.
// Stop cancels the transfers under way, drops the queue and joins the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/datahub/DataHubSettings.h"
#include "outside/datahub/HttpGet.h"

namespace datahub {

struct CUrlJob {
  unsigned int receiverId = 0;
  std::wstring url;
  std::wstring key;
  CHttpLimits limits;
};

class CUrlTransfers {
 public:
  static constexpr size_t kMostWorkers = 4;

  explicit CUrlTransfers(std::function<void(const CUrlJob&, CHttpResult&&)> done);
  ~CUrlTransfers();
  CUrlTransfers(const CUrlTransfers&) = delete;
  CUrlTransfers& operator=(const CUrlTransfers&) = delete;

  // Queues the request (dropped after Stop) and starts a worker when none is free.
  void Add(CUrlJob job);
  void Stop();

 private:
  void Work();

  std::function<void(const CUrlJob&, CHttpResult&&)> m_done;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<CUrlJob> m_queue;
  std::vector<std::thread> m_workers;
  size_t m_idle = 0;
  bool m_stopping = false;
  std::atomic<bool> m_cancel{false};
};

}  // namespace datahub
