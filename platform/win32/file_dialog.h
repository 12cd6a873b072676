// The common save dialog: a real Qt file dialog (a QApplication is made when the process has
// none, as for message boxes). Headless runs: when PLATFORM_FILEDIALOG_SCRIPT names a file,
// no dialog is shown and its non-empty lines answer the dialogs in order, across processes
// (position in "<script>.pos"): "IDOK" keeps the offered path in lpstrFile, "IDCANCEL"
// cancels, any other line is the path chosen. A dialog left without an answer is cancelled.
#pragma once

#include "platform/win32/types.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_EXPLORER 0x00080000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

// TRUE with the chosen path in lpstrFile (and its offsets, and its name in lpstrFileTitle);
// FALSE when cancelled (CommDlgExtendedError 0) or on an error (its code).
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The error of this thread's last common dialog, 0 when it was cancelled or succeeded.
DWORD CommDlgExtendedError();
