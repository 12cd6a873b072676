/*
 * Binds the about box to its dialog template IDD_ABOUTBOX.
 */
#include "CAboutDlg.h"

#include "resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
