// The testbed server: files of a data folder over HTTP or HTTPS on 127.0.0.1, the routes
// of the update service and the package server, the data-centre report API and the quote
// feed, scripted misbehaviour and a request log.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <httplib.h>

#include "CFileResponder.h"
#include "CQuoteFeed.h"
#include "CReportApi.h"
#include "CRequestLog.h"
#include "CScriptBook.h"

namespace testbed {

struct ServerOptions {
  std::string dataDir;
  int port = 0;  // 0: ephemeral
  std::string scriptPath;
  std::string logPath;
  std::string certPath;  // both set: HTTPS
  std::string keyPath;
};

class CTestbedServer {
 public:
  explicit CTestbedServer(const ServerOptions& options);

  // Binds 127.0.0.1; the port bound, or -1.
  int Bind();
  // Serves until Stop.
  bool Run();
  void Stop();

 private:
  void AddUpdateServiceRoutes();
  void AddReportRoutes();
  void AddQuoteRoutes();
  void AddFileRoutes();
  // Applies a rule's delay and scripted status; true when the rule answered the request.
  bool AnswerScripted(const ScriptRule& rule, httplib::Response& res) const;
  void ServeFile(const httplib::Request& req, httplib::Response& res, const std::string& file,
                 const std::string& contentType);
  // The data folder's file for a URL path, or empty when the path leaves the folder.
  std::string FileFor(const std::string& urlPath) const;

  ServerOptions m_options;
  std::unique_ptr<httplib::Server> m_server;
  std::atomic<bool> m_stopping{false};
  CScriptBook m_script;
  CRequestLog m_log;
  CFileResponder m_files;
  CReportApi m_reports;
  CQuoteFeed m_quotes;
};

}  // namespace testbed
