// CDocument: the data that views show. A document knows its views and its template,
// routes commands to the template after itself, and closes (destroying the frames that show
// it, then itself) when its last view goes or the user closes its last frame. Documents
// are never saved here: there are no document files.
#pragma once

#include <vector>

#include "platform/mfc/cmd_target.h"
#include "platform/mfc/mfc_string.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  // The frames that show the document take the new title when the program is next idle.
  virtual void SetTitle(LPCWSTR title);
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& position) const;

  virtual BOOL OnNewDocument();
  virtual void DeleteContents();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Nothing is saved here, so nothing stops a close.
  virtual BOOL SaveModified();
  virtual void PreCloseFrame(CFrameWnd* frame);
  virtual void OnCloseDocument();
  virtual void OnChangedViewList();
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  BOOL m_bAutoDelete = TRUE;  // the document deletes itself when it closes

 protected:
  friend class CDocTemplate;
  CString m_strTitle;
  BOOL m_bModified = FALSE;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::vector<CView*> m_viewList;
};
