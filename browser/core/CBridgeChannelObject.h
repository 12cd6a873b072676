// The object a page's web channel publishes as "kwbridge": the page side's queued calls
// arrive here as invoke(name, arguments) and go to the script bridge with the page's URL as
// the caller (the channel's transport exists in the main frame only).
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class CKWWebPage;

class CBridgeChannelObject : public QObject {
  Q_OBJECT

 public:
  explicit CBridgeChannelObject(CKWWebPage* page);

  Q_INVOKABLE void invoke(const QString& function, const QVariantList& arguments);
  // The page side kept a call whose texts are longer than the bridge's limit.
  Q_INVOKABLE void refused(const QString& function, double characters);

 private:
  CKWWebPage* m_page;
};
