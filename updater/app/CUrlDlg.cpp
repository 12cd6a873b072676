/*
 * Ties the missing-files box to its registered dialog template IDD_URL_DIALOG.
 */
#include "CUrlDlg.h"

#include "resource.h"

CUrlDlg::CUrlDlg() : CDialog(IDD_URL_DIALOG) {}
