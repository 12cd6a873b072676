/*
 * Keeps the registry in a function-local static whose every lookup and change holds m_mutex. The
 * destructor clears the alive marker, so a removeRequest that comes during or after static
 * teardown returns before it touches the destroyed mutex or hash.
 */
#include "qshellkit/RequestHelper.h"

#include <QMutexLocker>

std::atomic<int> RequestHelperAliveMarker{REQUEST_HELPER_ALIVE};

RequestHelper& RequestHelper::getInstance() {
  static RequestHelper requestHelper;
  return requestHelper;
}

RequestHelper::RequestHelper() = default;

RequestHelper::~RequestHelper() { RequestHelperAliveMarker = 0; }

bool RequestHelper::addRequest(unsigned int id, RequestDelegate& callback) {
  QMutexLocker lock(&m_mutex);
  if (m_requests.contains(id)) return false;
  m_requests.insert(id, callback);
  return true;
}

bool RequestHelper::getRequest(unsigned int id, RequestDelegate& out) {
  QMutexLocker lock(&m_mutex);
  auto found = m_requests.constFind(id);
  if (found == m_requests.constEnd()) return false;
  out = *found;
  return true;
}

bool RequestHelper::isExistRequest(unsigned int id) {
  QMutexLocker lock(&m_mutex);
  return m_requests.contains(id);
}

void RequestHelper::removeRequest(unsigned int id) {
  // Checked before locking, because once the registry is destroyed the mutex is gone as well.
  if (RequestHelperAliveMarker != REQUEST_HELPER_ALIVE) return;
  QMutexLocker lock(&m_mutex);
  if (!m_requests.isEmpty()) m_requests.remove(id);
}
