#include "CTestbedServer.h"

#include <chrono>
#include <thread>

namespace testbed {

namespace {

// Each open quote stream holds a worker for as long as its reader stays.
constexpr size_t kWorkers = 32;

std::string RawQueryOf(const std::string& target) {
  const size_t question = target.find('?');
  return question == std::string::npos ? std::string() : target.substr(question + 1);
}

}  // namespace

CTestbedServer::CTestbedServer(const ServerOptions& options)
    : m_options(options),
      m_script(options.scriptPath),
      m_log(options.logPath),
      m_files(m_stopping),
      m_reports(options.dataDir),
      m_quotes(options.dataDir, m_stopping) {
  if (!options.certPath.empty() && !options.keyPath.empty())
    m_server = std::make_unique<httplib::SSLServer>(options.certPath.c_str(), options.keyPath.c_str());
  else m_server = std::make_unique<httplib::Server>();
  m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };

  // The line is written before the answer leaves, so a client that has its answer finds
  // its request in the log. httplib decides 200 or 206 for a file after the handler.
  m_server->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const int status = res.status != -1 ? res.status : req.ranges.empty() ? 200 : 206;
    m_log.Write(req.method, req.target, req.get_header_value("Host"), req.get_header_value("Range"),
                req.get_header_value("Cookie"), status);
  });
  // Routes match in the order they are added; the files' catch-all comes last.
  AddUpdateServiceRoutes();
  AddReportRoutes();
  AddQuoteRoutes();
  AddFileRoutes();
}

int CTestbedServer::Bind() {
  if (!m_server->is_valid()) return -1;
  if (m_options.port > 0) return m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
  return m_server->bind_to_any_port("127.0.0.1");
}

bool CTestbedServer::Run() { return m_server->listen_after_bind(); }

void CTestbedServer::Stop() {
  m_stopping = true;
  m_quotes.WakeAll();
  m_quotes.WaitForStreamsToEnd(std::chrono::seconds(10));
  m_server->stop();
}

// The upgrade permission service answers from the file a test or the demo lays out;
// the query is only recorded in the request log, where tests read it.
void CTestbedServer::AddUpdateServiceRoutes() {
  m_server->Get("/api/User/PcUpgrade", [this](const httplib::Request& req, httplib::Response& res) {
    ServeFile(req, res, FileFor("/api/User/PcUpgrade.json"), "application/json");
  });
}

// The data-centre report API (see CReportApi.h); scripted rules pick a report by its query.
void CTestbedServer::AddReportRoutes() {
  m_server->Get("/securities/api/data/v1/get", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string query = RawQueryOf(req.target);
    const auto rule = m_script.Take(req.path, query);
    if (rule && AnswerScripted(*rule, res)) return;
    const CReportApi::Answer answer = m_reports.Respond(query);
    res.status = answer.status;
    res.set_content(answer.body, "application/json; charset=utf-8");
  });
}

// The quote feed (see CQuoteFeed.h).
void CTestbedServer::AddQuoteRoutes() {
  m_server->Get("/quotes/stream", [this](const httplib::Request& req, httplib::Response& res) {
    const auto rule = m_script.Take(req.path, RawQueryOf(req.target));
    if (rule && AnswerScripted(*rule, res)) return;
    if (rule && rule->endless) m_quotes.OpenFlood(res, rule->body);
    else m_quotes.OpenStream(res);
  });
  m_server->Post("/quotes", [this](const httplib::Request& req, httplib::Response& res) {
    const auto rule = m_script.Take(req.path, RawQueryOf(req.target));
    if (rule && AnswerScripted(*rule, res)) return;
    std::string error;
    const int streams = m_quotes.Post(req.body, error);
    if (streams < 0) {
      res.status = 400;
      res.set_content(error, "text/plain; charset=utf-8");
      return;
    }
    res.set_content("{\"streams\":" + std::to_string(streams) + "}", "application/json");
  });
}

void CTestbedServer::AddFileRoutes() {
  m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string file = FileFor(req.path);
    ServeFile(req, res, file, CFileResponder::ContentTypeOf(file));
  });
}

bool CTestbedServer::AnswerScripted(const ScriptRule& rule, httplib::Response& res) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rule.delayMs);
  while (!m_stopping && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (rule.status == 0) return false;
  res.status = rule.status;
  for (const auto& [name, value] : rule.headers) res.set_header(name.c_str(), value);
  // Otherwise httplib would announce ranges in the answer to a HEAD request.
  if (!res.has_header("Accept-Ranges")) res.set_header("Accept-Ranges", "none");
  if (!rule.location.empty()) res.set_header("Location", rule.location);
  res.set_content(rule.body, "text/plain; charset=utf-8");
  return true;
}

void CTestbedServer::ServeFile(const httplib::Request& req, httplib::Response& res, const std::string& file,
                               const std::string& contentType) {
  const auto rule = m_script.Take(req.path, RawQueryOf(req.target));
  if (rule && AnswerScripted(*rule, res)) return;
  if (file.empty() || !m_files.Respond(req, res, file, contentType, rule ? &*rule : nullptr)) {
    res.status = 404;
    res.set_content("not found", "text/plain");
  }
}

std::string CTestbedServer::FileFor(const std::string& urlPath) const {
  if (urlPath.empty() || urlPath[0] != '/') return {};
  size_t start = 1;
  while (start <= urlPath.size()) {
    size_t end = urlPath.find('/', start);
    if (end == std::string::npos) end = urlPath.size();
    const std::string part = urlPath.substr(start, end - start);
    if (part == ".." || part == ".") return {};
    start = end + 1;
  }
  return m_options.dataDir + urlPath;
}

}  // namespace testbed
