// The base of every Qt business widget ("element") of the client: a QWidget that asks for data
// (IDataRequestDelegate) and hears broadcasts (IBroadcastClass), with a description filled once
// by the host (WIDGET_ATTRI), key=value parameters, a stylesheet taken from the skin palette by
// file name, behaviour flags the host reads, and virtual hooks the elements override.
//
// A skin change (broadcast 135 or 136) only marks the stylesheet as pending; it is applied at
// the next show or the next appear state of true, so hidden elements cost nothing. An element
// that must restyle while visible calls setQss in its own recvBroadcast.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "ElementTypes.h"
#include "qshellkit/IBroadcastClass.h"
#include "qshellkit/IDataRequestDelegate.h"
#include "qshellkit/KWPaletteTypes.h"
#include "qshellkit/QShellKitGlobal.h"

class QTimer;

// The description of an element, filled once when the host builds it.
struct WIDGET_ATTRI {
  QString name;
  quint32 tabId = 0;
  // Four texts; the second and third are the parameter pair of resetParam, the third being
  // key=value pairs separated by semicolons.
  QString text1;
  QString text2;
  QString text3;
  QString text4;
  quint32 id = 0;
  kwWorkspaceDefine wndType = KW_WORKSPACE_NONE;
};

// What tells one element from another: its name and tab.
struct KWWIDGET_UNIQ {
  QString name;
  quint32 tabId = 0;
};

class QSHELLKIT_EXPORT CKWWidget : public QWidget, public IDataRequestDelegate, public IBroadcastClass {
  Q_OBJECT

 public:
  explicit CKWWidget(QWidget* parent = nullptr);
  ~CKWWidget() override;

  // Hooks for the elements, in this order.
  virtual bool initObject(WIDGET_ATTRI attri);
  virtual bool recvEvent(_ELEMENT_EVENT_INFO* info);
  // Stores the pair as the description's second and third texts and sets the "key=value"
  // parts of `b` (split at ";") through setValue; other parts are skipped, nothing is cleared.
  virtual void resetParam(const QString& a, const QString& b);
  // The own style name, else the first one found up the CKWWidget parents, else "".
  virtual QString getStyleName();
  virtual void setTabRightWidget(QWidget* widget);
  virtual void rebuildLayerElementInTab();
  virtual void setValue(const QString& key, const QString& value);
  // "" when the key is absent.
  virtual QString getValue(const QString& key);
  virtual void setInUserStyle(bool inUserStyle);
  virtual void doSomethingByStr(const QString& what, const QVariant& value);
  virtual void getSomething(QString what, QVariant& value);
  virtual void changeWndType(kwWorkspaceDefine type, QWidget* widget);
  virtual void changeWndTypeAfterChageStyle(kwWorkspaceDefine type);
  virtual void deleteFromUserStyle();
  // Calls deleteFromUserStyle.
  virtual void deleteWhenEditStyle();
  virtual KWAPP_PALETTE getPaletteType();

  // Copies the description, sets its parameters, object name and stylesheet, then initObject.
  bool doInitObject(const WIDGET_ATTRI& attri);
  WIDGET_ATTRI& attri() { return m_attri; }
  QString getName() const { return m_attri.name; }
  quint32 getTabId() const { return m_attri.tabId; }
  quint32 getId() const { return m_attri.id; }
  // A tab's element is of the tab kind, whatever its description says.
  kwWorkspaceDefine getWndType() const;
  KWWIDGET_UNIQ getUniqInfo() const;

  // Applies the stylesheet of qssFile from the palette of getPaletteType when it changed.
  void setQss();
  // QWidget::setStyleSheet, then setChildSheet; not remembered as the palette's sheet.
  void setStyleSheet(const QString& styleSheet);
  void setStyleName(const QString& name, unsigned short id);
  // A change to true applies a pending stylesheet; a change calls changeAppearState and
  // emits appearStateChanged.
  void setAppearState(bool state);
  bool getAppearState() const { return m_bAppearState; }
  void doSetInUserStyle(bool inUserStyle);
  bool isInUserStyle() const { return m_bInUserStyle; }
  bool needAlwaysRecvEvent() const { return m_bAlwaysRecvEvent; }
  void setAlwaysRecvEvent(bool on) { m_bAlwaysRecvEvent = on; }
  bool didChangedShowStatus() const { return m_bChangedShowStatus; }
  void setChangedShowStatus(bool on) { m_bChangedShowStatus = on; }
  bool needRecvFoldEvent() const { return m_bRecvFoldEvent; }
  void setNeedRecvFoldEvent(bool on) { m_bRecvFoldEvent = on; }
  bool isCacheSameGroupEvent() const { return m_bCacheSameGroupEvent; }
  void setCacheSameGroupEvent(bool on) { m_bCacheSameGroupEvent = on; }
  bool isCrossWndMoved() const { return m_bCrossWndMoved; }
  void setCrossWndMoveFlag(bool on) { m_bCrossWndMoved = on; }

  // Event values kept for later: each pair replaces the value under its key.
  void cacheEvent(const QMap<QString, QVariant>& events);
  QMap<QString, QVariant> getCacheEvent() const { return m_cacheEvents; }
  void removeCacheEvent() { m_cacheEvents.clear(); }

  // The bus's entry: a skin change (135, 136) marks the stylesheet pending, then recvBroadcast.
  bool delegateBroadcast(int type, BROADCAST_DATA data) override;

 signals:
  void appearStateChanged(bool state);
  void multipleTabGoToFullScreen();
  bool returnParam(const QVariant& value);

 public slots:
  // The reload timer's tick: reads and applies the stylesheet again when it changed.
  void setQssTimerCome();

 protected:
  virtual void changeAppearState(bool state);
  virtual QString qssFile();
  virtual void setChildSheet();

  // Stylesheet backgrounds and borders paint on a plain widget subclass too.
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  void setChangeSkinNotSetQss(bool pending) { m_bChangeSkinNotSetQss = pending; }
  bool isChangeSkinNoSetQss() const { return m_bChangeSkinNotSetQss; }

  QString m_curStyleSheet;
  bool m_bChangeSkinNotSetQss = false;
  bool m_bRunDebugQss = false;
  bool m_bAppearState = false;
  bool m_bInUserStyle = false;
  bool m_bAlwaysRecvEvent = false;
  bool m_bChangedShowStatus = false;
  bool m_bRecvFoldEvent = false;
  bool m_bCacheSameGroupEvent = false;
  bool m_bCrossWndMoved = false;
  QTimer* m_pDebugQssTimer = nullptr;
  QString m_styleName;
  quint16 m_styleId = 0;
  WIDGET_ATTRI m_attri;
  QMap<QString, QString> m_values;
  QMap<QString, QVariant> m_cacheEvents;

 private:
  // Reads the stylesheet again every 10 s while on (the palette keeps the main file's text,
  // so only changes of the files it includes show). Nothing switches it on.
  void setRunDebugQss(bool on);
};
