// CUpdateWork: the package lists and the package archives from the package server.
#include <cwchar>

#include "BasePackageId.h"
#include "CNet.h"
#include "CUpdateWork.h"
#include "InstallConfig.h"
#include "LogFile.h"
#include "FileMd5.h"
#include "NetHost.h"
#include "PathUtil.h"
#include "UpdateMessages.h"

namespace {

const char kListWhere[] = "CUpdateDlg::DowndloadPacksXml";
const char kZipWhere[] = "CUpdateDlg::DowndloadZipFiles";
const char kPassWhere[] = "CUpdateDlg::DoWork";
const wchar_t kHttp[] = L"http://";

void LogWarn(const char* where, const std::wstring& text) {
  LogFile::GetInstance()->WriteLine(LOG_LEVEL_WARN, where, text);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The length of a file, or -1 when it is not there.
long long LocalFileLength(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long long>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// MD5 texts compare without regard to case.
bool SameDigest(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

void DeleteArchive(const std::wstring& path) {
  ClearReadOnly(path);
  DeleteFileW(path.c_str());
}

// The URL with its http host name replaced by an address; the port stays, and the name goes
// into the Host header. An https URL is left alone: its certificate names the host, not the
// address, so the substitution could only fail or bypass the check.
std::wstring UrlThroughAddress(const std::wstring& url, const std::wstring& address, std::wstring& hostHeader) {
  hostHeader.clear();
  if (address.empty() || !StartsWith(url, kHttp)) return url;
  const std::wstring host = GetHostFromUrl(url);
  if (host.empty()) return url;
  const size_t portColon = host.rfind(L':');
  const bool hasPort = portColon != std::wstring::npos && host.find(L']', portColon) == std::wstring::npos;
  hostHeader = host;
  return kHttp + address + (hasPort ? host.substr(portColon) : std::wstring()) +
         url.substr(wcslen(kHttp) + host.size());
}

}  // namespace

PackListFetch CUpdateWork::FetchPacksList(CNet& net, const std::wstring& base, const std::wstring& listPath,
                                          std::wstring& resolved) {
  const std::wstring forcedUrl = base + L"/force_servicepack.xml";
  LogInfo(kPassWhere, L"下载文件:" + forcedUrl);
  resolved.clear();
  if (DowndloadPacksXml(net, forcedUrl, listPath, resolved, false)) {
    PacksHeader header;
    const bool read = m_opFile.ParsePacksXml(listPath, header, true, true);
    if (read && TextToInt64(header.liveUpdateId) > 0 && !header.packs.empty() && header.packs.size() <= 2) {
      LogInfo(kPassWhere, L"force_servicepack.xml有效");
      return PackListFetch_Forced;
    }
    LogInfo(kPassWhere, L"force_servicepack.xml下载成功，下载包信息无效");
  } else if (m_bCancel) {
    LogInfo(kPassWhere, L"取消下载:" + forcedUrl);
    return PackListFetch_Cancelled;
  }

  const std::wstring normalUrl = base + L"/servicepacksNum.xml";
  LogInfo(kPassWhere, L"下载文件:" + normalUrl);
  return DowndloadPacksXml(net, normalUrl, listPath, resolved, true) ? PackListFetch_Normal : PackListFetch_Failed;
}

bool CUpdateWork::DowndloadPacksXml(CNet& net, const std::wstring& url, const std::wstring& path,
                                    std::wstring& resolved, bool fallback) {
  resolved.clear();
  bool resume = false;
  // A list is small and read whole: it may take neither long nor much room.
  if (net.Download(url, L"", path, nullptr, 0, resume, &m_bCancel, CNet::SmallFile())) return true;
  if (!fallback || m_bCancel) return false;

  // Only a plain http name is worth looking up elsewhere (see UrlThroughAddress); an
  // address needs no lookup.
  const std::wstring host = HostWithoutPort(GetHostFromUrl(url));
  if (!StartsWith(url, kHttp) || host.empty() || IsIPv4Literal(host)) return false;

  LogInfo(kListWhere, L"域名解析失败，尝试通过公共DNS解析:" + host);
  const std::wstring address = ResolveByNslookup(url);
  if (address.empty()) {
    LogWarn(kListWhere, L"公共DNS解析失败:" + host);
    return false;
  }
  LogInfo(kListWhere, L"公共DNS解析结果:" + address);

  std::wstring hostHeader;
  const std::wstring addressUrl = UrlThroughAddress(url, address, hostHeader);
  resume = false;
  if (!net.Download(addressUrl, hostHeader, path, nullptr, 0, resume, &m_bCancel, CNet::SmallFile())) return false;
  resolved = address;
  return true;
}

bool CUpdateWork::DowndloadZipFiles(CNet& net, const std::wstring& resolved, const std::wstring& base,
                                    const std::wstring& folder, const std::vector<PackInfo>& packs,
                                    std::vector<std::wstring>& archives, const std::wstring& stamp) {
  archives.clear();
  if (packs.empty()) return true;

  bool resume = true;  // shared by the call: once cleared, later packages start afresh
  bool downloaded = false;
  for (size_t n = 1; n <= packs.size(); ++n) {
    const PackInfo& pack = packs[n - 1];
    const bool fullOnly = packs.size() == 1 && !StartsWith(pack.name, L"p");
    const std::wstring status = fullOnly ? L"准备全量更新，请稍候..." : L"准备升级文件[" + std::to_wstring(n) + L"]...";
    SendUpdateStatus(status);
    LogInfo(kZipWhere, status);

    // Nothing is installed that was not checked against its digest.
    if (pack.md5.empty() || !IsPlainPackageName(pack.name)) {
      LogError(kZipWhere, L"升级包信息无效，不下载:" + pack.name);
      return false;
    }
    std::wstring url = base + L"/" + pack.name;
    std::wstring local = folder + L"\\" + pack.name;
    if (pack.name.size() < 4 || pack.name.compare(pack.name.size() - 4, 4, L".zip") != 0) {
      url += L".zip";
      local += L".zip";
    }

    if (LocalFileLength(local) == pack.size) {
      if (SameDigest(pack.md5, GetFileMd5(local))) {
        LogInfo(kZipWhere, L"本地已存在:" + url);
        archives.push_back(local);
        continue;
      }
      LogWarn(kZipWhere, L"本地文件md5校验失败:" + url);
      DeleteArchive(local);
    }

    std::wstring hostHeader;
    url = UrlThroughAddress(url, resolved, hostHeader);
    LogInfo(kZipWhere, L"下载文件:" + url);
    // The transfer stops as soon as the archive passes its listed size.
    const CNet::Limits limits{pack.size, CNet::kPackageSeconds};
    auto transfer = [&] {
      return net.Download(url, hostHeader, local, m_opFile.m_hProgressWnd, WM_UPDATE_PROGRESS, resume, &m_bCancel,
                          limits);
    };
    bool ok = transfer();
    // A resumed file is only whole when its length is right; a mismatch means the bytes
    // kept on disk did not belong to this archive.
    if (ok && resume) ok = LocalFileLength(local) == pack.size;
    if (!ok && resume && !m_bCancel) {
      resume = false;
      LogInfo(kZipWhere, L"重试下载:" + url);
      ok = transfer();
    }
    if (!ok) {
      if (m_bCancel) LogWarn(kZipWhere, L"取消下载:" + url);
      else LogError(kZipWhere, L"下载失败:" + url);
      return false;
    }

    downloaded = true;
    const long long length = LocalFileLength(local);
    if (length != pack.size) {
      LogError(kZipWhere, L"文件大小不一致:落盘文件大小:" + std::to_wstring(length) + L",升级配置内文件大小:" +
                              std::to_wstring(pack.size) + L",下载的文件url:" + url);
      return false;
    }
    if (!SameDigest(pack.md5, GetFileMd5(local))) {
      LogError(kZipWhere, L"校验文件md5失败:" + url);
      DeleteArchive(local);
      if (GetBasePackageId(m_opFile.m_strInstallDir + L"\\update.ini").empty() || m_opFile.IsErrorExitLiveUpdateId())
        ShowMissingFilesDialog();
      return false;
    }
    archives.push_back(local);
  }

  if (!downloaded) return true;
  LogInfo(kZipWhere, L"下载安装包成功！写入DOWNFINISH_MSG_FLAG=" + stamp);
  m_opFile.WritePackageFinishFlag(m_opFile.m_strInstallDir, L"DOWNFINISH_FLAG", stamp);
  m_opFile.WritePackageFinishFlag(m_opFile.m_strInstallDir, L"DOWNFINISH_MSG_FLAG", stamp);
  PostMsgDownFinishFlag();
  return true;
}
