// The MDI sample's classes, shared by the sample program and the in-process tests: a
// frameless main frame with a 3/1/3/3 border of its own colour and a minimum size, a
// maximised document window without border, a document and a view painted in one colour.
// Each records what happened to it in g_mdiSample.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc.h"

namespace mdisample {

constexpr UINT kMainFrameResource = 128;
constexpr UINT kDocResource = 129;
constexpr COLORREF kBorderColour = RGB(15, 15, 15);
constexpr COLORREF kViewColour = RGB(0, 128, 255);
constexpr int kMinWidth = 400, kMinHeight = 300;
// Commands each handled by one target of the routing.
constexpr UINT kDocCommand = 0x8101, kChildCommand = 0x8102, kMainCommand = 0x8103, kAppCommand = 0x8104;

struct CRecord {
  int frames = 0, framesDeleted = 0;
  int children = 0, childrenDeleted = 0;
  int docs = 0, docsDeleted = 0;
  int views = 0, viewsDeleted = 0;
  int initialUpdates = 0, preparedPrints = 0, previews = 0, begunPrints = 0;
  int titleUpdates = 0;
  std::vector<std::wstring> handled;  // which target took each routed command
  std::vector<MSG> mainPreTranslated;
  bool failMainCreate = false;
};
extern CRecord g_mdiSample;

// The strings and icon the program's resources would hold.
void RegisterResources();

class CSampleMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CSampleMainFrame)

 public:
  CSampleMainFrame();
  ~CSampleMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  int OnCreate(LPCREATESTRUCTW cs) override;
  BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context) override;
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override;
  void OnNcPaint() override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class CSampleChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CSampleChildFrame)

 public:
  CSampleChildFrame();
  ~CSampleChildFrame() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class CSampleDoc : public CDocument {
  DECLARE_DYNCREATE(CSampleDoc)

 public:
  CSampleDoc();
  ~CSampleDoc() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

class CSampleView : public CView {
  DECLARE_DYNCREATE(CSampleView)

 public:
  CSampleView();
  ~CSampleView() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
};

// The application's own commands (what its command map holds): kAppCommand, ID_FILE_NEW.
BOOL AppCommand(CWinApp* app, UINT id, int code);

}  // namespace mdisample
