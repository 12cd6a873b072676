/*
 * Runs queued CUrlJob fetches on a pool that grows on demand to kMostWorkers threads. Waiting
 * workers count themselves in m_idle under m_lock, which tells Add whether to start a thread or
 * wake a waiting one.
 */
#include "outside/datahub/UrlTransfers.h"

#include "platform/win32/text.h"

namespace datahub {

CUrlTransfers::CUrlTransfers(std::function<void(const CUrlJob&, CHttpResult&&)> done) : m_done(std::move(done)) {}

CUrlTransfers::~CUrlTransfers() { Stop(); }

void CUrlTransfers::Add(CUrlJob job) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_stopping) return;
  m_queue.push_back(std::move(job));
  if (m_idle == 0 && m_workers.size() < kMostWorkers) m_workers.emplace_back([this] { Work(); });
  else m_wake.notify_one();
}

void CUrlTransfers::Stop() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    m_cancel = true;
    m_queue.clear();
    // Joined outside the lock, which workers take on each turn.
    workers.swap(m_workers);
  }
  m_wake.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void CUrlTransfers::Work() {
  for (;;) {
    CUrlJob job;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      ++m_idle;
      m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
      --m_idle;
      if (m_stopping) return;
      job = std::move(m_queue.front());
      m_queue.pop_front();
    }
    CHttpResult result = HttpGet(win32::WideToUtf8(job.url), job.limits, m_cancel);
    // After Stop, a result is dropped instead of going to m_done.
    if (m_cancel) return;
    m_done(job, std::move(result));
  }
}

}  // namespace datahub
