// The small always-on-top tip in the corner of the screen: "update downloaded" with an
// OK button and a close button; it closes itself after a ten-second countdown.
#pragma once

#include "CColorBtn.h"
#include "CLabel.h"

class CTipDlg : public CDialog {
 public:
  CTipDlg();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int GetCountdown() const { return m_nCountdown; }
  const CLabel& CountLabel() const { return m_lblCount; }

  static constexpr UINT_PTR kCountdownTimer = 2024;
  static constexpr COLORREF kBackground = RGB(239, 246, 250);
  static constexpr COLORREF kBorder = RGB(88, 130, 151);
  static constexpr COLORREF kCountColor = RGB(64, 73, 204);

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  CColorBtn m_btnOk, m_btnClose;
  CLabel m_lblTitle, m_lblMessage, m_lblCaption, m_lblCount;
  int m_nCountdown = 10;
};
