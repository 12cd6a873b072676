/*
 * CDocument's bookkeeping of its views and the order in which a document closes. Views join
 * through AddView and leave through RemoveView, and each change calls OnChangedViewList, which
 * closes an auto-deleting document once its list is empty. OnCloseDocument destroys each distinct
 * frame of its views, empties the contents and deletes an auto-deleting document. The destructor
 * detaches the remaining views and tells its template through RemoveDocument. Positions are list
 * indexes plus one, so nullptr always marks the end.
 */
#include "platform/mfc/document.h"

#include <algorithm>

#include "platform/mfc/doc_template.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/view.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

// Index 0 maps to 1, which keeps nullptr free as the end marker; FromPosition undoes the shift.
POSITION ToPosition(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
size_t FromPosition(POSITION position) { return reinterpret_cast<uintptr_t>(position) - 1; }

}  // namespace

CDocument::~CDocument() {
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR title) {
  m_strTitle = title;
  for (CView* view : m_viewList)
    if (CFrameWnd* frame = view->GetParentFrame()) frame->DelayUpdateFrameTitle();
}

void CDocument::AddView(CView* view) {
  // A null view or one already in the list is ignored, so each view appears once.
  if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.empty() ? nullptr : ToPosition(0); }

CView* CDocument::GetNextView(POSITION& position) const {
  size_t index = FromPosition(position);
  if (!position || index >= m_viewList.size()) {
    position = nullptr;
    return nullptr;
  }
  // With three views, index 2 leaves nullptr in `position`, so the next call ends the walk.
  position = index + 1 < m_viewList.size() ? ToPosition(index + 1) : nullptr;
  return m_viewList[index];
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::DeleteContents() {}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::SaveModified() { return TRUE; }

void CDocument::PreCloseFrame(CFrameWnd*) {}

void CDocument::OnCloseDocument() {
  // The frames go first; their views leave the list without closing the document again.
  BOOL autoDelete = m_bAutoDelete;
  // Cleared while the frames close, so the views leaving the list do not call OnCloseDocument
  // again through OnChangedViewList and delete the document midway.
  m_bAutoDelete = FALSE;
  std::vector<CFrameWnd*> frames;
  for (CView* view : m_viewList) {
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  for (CFrameWnd* frame : frames) {
    PreCloseFrame(frame);
    frame->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::OnChangedViewList() {
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}
