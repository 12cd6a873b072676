#include "platform/mfc/module_state.h"

namespace {

AFX_MODULE_STATE s_programState;
thread_local AFX_MODULE_STATE* t_current = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() { return &s_programState; }
AFX_MODULE_STATE* AfxGetStaticModuleState() { return &s_programState; }
AFX_MODULE_STATE* AfxGetModuleState() { return t_current ? t_current : &s_programState; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(t_current) {
  t_current = state ? state : &s_programState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_current = m_previous; }
