// Types of the host environment's element framework that Qt elements take: the kind of
// workspace window an element lives in, and an element event that the environment hands an
// element (CKWWidget::recvEvent).
#pragma once

#include <string>

// The kind of workspace window that holds an element. An element inside a tab is of the tab
// kind whatever its description says (CKWWidget::getWndType).
enum kwWorkspaceDefine {
  KW_WORKSPACE_NONE = 0,  // not yet known
  KW_WORKSPACE_TAB = 1,   // a page of a tabbed workspace
};

// One element event: a command with its parameter text and kind, as the environment's
// element-event processor passes commands on ("fszs", "<params>...</params>", "COMMAND").
struct _ELEMENT_EVENT_INFO {
  std::wstring strCommand;
  std::wstring strParams;
  std::wstring strKind;
};
