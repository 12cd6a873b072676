#include "outside/datahub/ReceiverView.h"

#include "outside/datahub/DataHubSupport.h"

namespace datahub {

CReceiverView* CReceiverView::Create() {
  auto* view = new CReceiverView();
  if (!view->CreateEx(0, nullptr, L"DataHubReceiver", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr)) {
    LogLine(L"the receiver window cannot be made");
    delete view;
    return nullptr;
  }
  return view;
}

// A plain view: no workspace host and no element container.
int CReceiverView::OnCreate(LPCREATESTRUCTW cs) { return CView::OnCreate(cs); }

}  // namespace datahub
