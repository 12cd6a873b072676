// The dialogs of the environment's dialog factory, by dialog type and host window. Each call
// takes the factory out of the environment with a reference of its own, lets the environment
// go before using it, and gives the reference back on every way out.
#include <QDebug>
#include <QDialog>

#include <cstdint>
#include <exception>

#include "EnvKit.h"
#include "IQDlgForge.h"
#include "qlinkcore/QLinkCore.h"

namespace {

// The factory held for one call; empty when the environment has none (or something else in
// its place).
class CFactoryReference {
 public:
  CFactoryReference() {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    if (!env || !env->m_pQDlgForgeFactory) return;
    m_factory = dynamic_cast<IQDlgForge*>(env->m_pQDlgForgeFactory);
    if (m_factory) m_factory->AddRef();
  }  // the environment's reference ends here, before the factory is used
  ~CFactoryReference() {
    if (m_factory) m_factory->Release();
  }
  CFactoryReference(const CFactoryReference&) = delete;
  CFactoryReference& operator=(const CFactoryReference&) = delete;

  IQDlgForge* get() const { return m_factory; }

 private:
  IQDlgForge* m_factory = nullptr;
};

// Runs `work` with the factory; `none` without one. The host is MFC code that cannot take a
// C++ exception from a dialog: it is logged and answered with `none`.
template <typename Work, typename Result>
Result WithFactory(const char* name, Work work, Result none) {
  try {
    CFactoryReference factory;
    if (!factory.get()) return none;
    return work(*factory.get());
  } catch (const std::exception& e) {
    qWarning("%s: the dialog threw: %s", name, e.what());
  } catch (...) {
    qWarning("%s: the dialog threw an unknown exception", name);
  }
  return none;
}

}  // namespace

extern "C" {

QLINKCORE_EXPORT bool showQDialog(int type, HWND parent) {
  return WithFactory(
      "showQDialog",
      [&](IQDlgForge& factory) {
        QDialog* dialog = factory.getDialogByHwnd(type, parent);
        if (!dialog) return false;
        dialog->show();
        return true;
      },
      false);
}

QLINKCORE_EXPORT bool hideQDialog(int type, HWND parent) {
  return WithFactory(
      "hideQDialog",
      [&](IQDlgForge& factory) {
        QDialog* dialog = factory.getDialogByHwnd(type, parent);
        if (!dialog) return false;
        dialog->hide();
        return true;
      },
      false);
}

QLINKCORE_EXPORT int findQDialog(int type, HWND parent) {
  // Window handles of the window layer stay below 2^31, so the int holds them whole.
  return WithFactory(
      "findQDialog",
      [&](IQDlgForge& factory) {
        return static_cast<int>(reinterpret_cast<intptr_t>(factory.findDialogWnd(type, parent)));
      },
      0);
}

QLINKCORE_EXPORT int doModelQDialog(int type, HWND parent) {
  return WithFactory(
      "doModelQDialog",
      [&](IQDlgForge& factory) {
        QDialog* dialog = factory.getDialogByHwnd(type, parent);
        return dialog ? dialog->exec() : -1;
      },
      -1);
}

QLINKCORE_EXPORT bool setQDialogParam(int type, HWND parent, const void* param) {
  return WithFactory(
      "setQDialogParam", [&](IQDlgForge& factory) { return factory.setDialogParamByHwnd(type, parent, param); }, false);
}
}
