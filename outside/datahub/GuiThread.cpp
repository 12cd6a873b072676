#include "outside/datahub/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "outside/datahub/DataHubSupport.h"

namespace datahub {

CGuiThread::CGuiThread(IUnknown* owner)
    : m_owner(owner),
      m_context(new QObject()),
      m_open(std::make_shared<std::atomic<bool>>(true)),
      m_running(std::make_shared<std::atomic<int>>(0)) {
  if (!QCoreApplication::instance()) LogLine(L"made without a Qt application: answers and pushes cannot be delivered");
}

CGuiThread::~CGuiThread() { Close(); }

std::function<void()> CGuiThread::Guarded(std::function<void()> call) {
  return [open = m_open, running = m_running, owner = m_owner, call = std::move(call)] {
    if (!*open) return;
    ++*running;
    // A requester that lets go of the owner during the call ends it at the Release; the owner's
    // Close then sees this call still running and leaves the context to the loop.
    if (owner) owner->AddRef();
    call();
    if (owner) owner->Release();
    --*running;
  };
}

void CGuiThread::Post(std::function<void()> call) {
  if (!*m_open || !m_context) return;
  QMetaObject::invokeMethod(m_context, Guarded(std::move(call)), Qt::QueuedConnection);
}

void CGuiThread::PostAfter(int ms, std::function<void()> call) {
  if (!*m_open || !m_context) return;
  QTimer::singleShot(ms, m_context, Guarded(std::move(call)));
}

bool CGuiThread::IsCurrent() const { return m_context && m_context->thread() == QThread::currentThread(); }

void CGuiThread::Close() {
  if (!m_context) return;
  *m_open = false;
  // The context goes at once when nothing of it runs; from inside one of its own calls, or
  // from another thread, it goes when its thread's loop turns.
  if (IsCurrent() && *m_running == 0) delete m_context;
  else m_context->deleteLater();
  m_context = nullptr;
}

}  // namespace datahub
