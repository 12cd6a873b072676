/*
 * Builds comparison keys for URLs and checks them against a mutex-guarded set of keys the host
 * added: web URLs by normalised origin, local files by cleaned path, and any existing file under
 * the core's html folder.
 */
#include "CTrustedOrigins.h"

#include <QDir>
#include <QFileInfo>

#include "CoreModule.h"
#include "platform/win32/paths.h"

namespace {

int DefaultPortOf(const QString& scheme) {
  if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
  if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
  // For any other scheme, a URL without an explicit port gets -1 in its key.
  return -1;
}

}  // namespace

std::wstring CTrustedOrigins::OriginOf(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return std::wstring();
  const QString scheme = url.scheme().toLower();
  return (scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower() + QLatin1Char(':') +
          QString::number(url.port(DefaultPortOf(scheme))))
      .toStdWString();
}

std::wstring CTrustedOrigins::FileKeyOf(const QUrl& url) {
  if (!url.isLocalFile()) return std::wstring();
  return (QStringLiteral("file:") + QDir::cleanPath(url.toLocalFile())).toStdWString();
}

bool CTrustedOrigins::IsInstallationPage(const QUrl& url) {
  if (!url.isLocalFile() || kwcore::CoreFolder().empty()) return false;
  const QString html =
      QFileInfo(QString::fromStdString(win32::ToNativePath(kwcore::CoreFolder() + L"html"))).canonicalFilePath();
  const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
  // Canonical paths are empty for files that do not exist, and the trailing "/" keeps a sibling
  // folder such as "html2" from matching.
  return !html.isEmpty() && !file.isEmpty() && file.startsWith(html + QLatin1Char('/'));
}

void CTrustedOrigins::AddHostUrl(const QUrl& url) {
  std::wstring key = url.isLocalFile() ? FileKeyOf(url) : OriginOf(url);
  if (key.empty()) return;
  std::lock_guard<std::mutex> lock(m_lock);
  m_origins.insert(key);
}

bool CTrustedOrigins::IsTrusted(const QUrl& url) const {
  if (url.isLocalFile() && IsInstallationPage(url)) return true;
  std::wstring key = url.isLocalFile() ? FileKeyOf(url) : OriginOf(url);
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  return m_origins.count(key) != 0;
}
