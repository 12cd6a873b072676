/*
 * Makes documents and their frames from runtime classes and keeps track of which documents belong
 * to a template. CreateNewDocument and CreateNewFrame build objects of the registered classes and
 * reject any of the wrong kind; the frame gets a CCreateContext naming the document and the view
 * class to put in it. CMultiDocTemplate keeps its documents in a list, walks them with a POSITION
 * that holds an index, and gives new documents numbered untitled titles. OpenDocumentFile strings
 * these together: document, frame, title, OnNewDocument, then the frame's initial update.
 */
#include "platform/mfc/doc_template.h"

#include <algorithm>

#include "platform/mfc/create_context.h"
#include "platform/mfc/document.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/string_table.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

// The string resource holds fields split by newlines; with "\nDoc\nDoc Files", index 1 gives
// "Doc". Asking for a field past the last newline returns FALSE with the text left empty.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  text.Empty();
  CString all;
  if (!AfxLoadStringResource(m_nIDResource, all)) return FALSE;
  int start = 0;
  for (int i = 0; i <= static_cast<int>(index); ++i) {
    int end = all.Find(L'\n', start);
    if (i == static_cast<int>(index)) {
      text = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
      return TRUE;
    }
    if (end < 0) return FALSE;
    start = end + 1;
  }
  return FALSE;
}

void CDocTemplate::AddDocument(CDocument* doc) {
  // The base template only points the document back at itself; CMultiDocTemplate also lists it.
  if (doc) doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
  if (doc && doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  if (!object) return nullptr;
  // An object of the wrong class is deleted, so a template with a mistaken document class yields
  // null and leaks nothing.
  if (!object->IsKindOf(RUNTIME_CLASS(CDocument))) {
    delete object;
    return nullptr;
  }
  auto* doc = static_cast<CDocument*>(object);
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  if (!object) return nullptr;
  if (!object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    delete object;
    return nullptr;
  }
  auto* frame = static_cast<CFrameWnd*>(object);
  // The frame reads this context while it is created, to build its view and attach it to the
  // document.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  // A view that joined the document and went with a failed frame must not close it.
  BOOL autoDelete = doc ? doc->m_bAutoDelete : FALSE;
  if (doc) doc->m_bAutoDelete = FALSE;
  BOOL loaded = frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
  if (doc) doc->m_bAutoDelete = autoDelete;
  if (!loaded) {
    delete frame;  // a frame whose creation failed never deletes itself
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  if (frame) frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  // Stops at the first document whose SaveModified returns FALSE (the user cancelled), leaving the
  // rest unasked.
  for (POSITION position = GetFirstDocPosition(); position;)
    if (!GetNextDoc(position)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing one document may close others with it: each is closed only while still listed.
  auto listed = [this] {
    std::vector<CDocument*> docs;
    for (POSITION position = GetFirstDocPosition(); position;) docs.push_back(GetNextDoc(position));
    return docs;
  };
  // The first snapshot decides the order; each document is checked against a fresh list before it
  // is closed.
  for (CDocument* doc : listed()) {
    std::vector<CDocument*> now = listed();
    if (std::find(now.begin(), now.end(), doc) != now.end()) doc->OnCloseDocument();
  }
}

CMultiDocTemplate::CMultiDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents that outlive their template forget it.
  for (CDocument* doc : std::vector<CDocument*>(m_docList)) CDocTemplate::RemoveDocument(doc);
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
  // Adding a document already listed does nothing, so it is never listed twice.
  if (!doc || std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end()) return;
  CDocTemplate::AddDocument(doc);
  m_docList.push_back(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  auto it = std::find(m_docList.begin(), m_docList.end(), doc);
  // Documents of another template are left alone.
  if (it == m_docList.end()) return;
  m_docList.erase(it);
  CDocTemplate::RemoveDocument(doc);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const {
  // A position is the list index plus one, so null can mean the end; a list of two gives 1, then
  // 2, then null.
  return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const {
  size_t index = reinterpret_cast<uintptr_t>(position) - 1;
  if (!position || index >= m_docList.size()) {
    position = nullptr;
    return nullptr;
  }
  // Past the last document the position becomes null, which ends the caller's loop.
  position = index + 1 < m_docList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_docList[index];
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
  if (path) return nullptr;
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  if (!frame) {
    // No view holds the document yet, so it is deleted here directly.
    delete doc;
    return nullptr;
  }
  SetDefaultTitle(doc);
  if (!doc->OnNewDocument()) {
    frame->DestroyWindow();  // takes the document with its last view
    return nullptr;
  }
  // The counter goes up only after OnNewDocument succeeds, so a failed document does not use up a
  // number.
  ++m_nUntitledCount;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  // With no document name in the resource, "Untitled" is used; a count of 0 then gives
  // "Untitled1".
  if (!GetDocString(name, docName) || name.IsEmpty()) name = L"Untitled";
  CString title;
  title.Format(L"%s%u", name.GetString(), m_nUntitledCount + 1);
  doc->SetTitle(title);
}
