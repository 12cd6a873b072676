// Message types carried by the broadcast bus. The bus interprets none of them; each receiver
// handles the ones it registered.
#pragma once

enum BROADCAST_TYPE {
  BROADCAST_QUOTE_LOGON = 13,
  BROADCAST_QUOTE_LOGON2 = 134,
  BROADCAST_SKIN_CHANGED = 135,   // skin of palette instance 0
  BROADCAST_SKIN2_CHANGED = 136,  // skin of palette instance 1
  BROADCAST_CLOSE_PANEL = 145,
  BROADCAST_CLOSE_PANEL2 = 146,
  BROADCAST_USER_CHANGED = 183,
  SCMD_CONFIG_MGR_SYS_CHANGED = 214,
  BROADCAST_REPORT_PERIODS = 237,
  BROADCAST_PK_HISTORY = 244,
  BROADCAST_PK_DIALOG_SHOWN = 10028,  // value 1 shown, 0 hidden
};
