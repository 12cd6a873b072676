// Test helper: a private certificate authority and a server certificate it signed, for
// 127.0.0.1 and localhost, made with the openssl command-line tool into a folder.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "testbed/server/TestbedProcess.h"
#include "testsupport/ChildProcess.h"

namespace testbed {

struct TestCertificates {
  std::string caCert;      // PEM, to trust
  std::string serverCert;  // PEM, for testbed-server --cert
  std::string serverKey;   // PEM, for testbed-server --key
};

inline bool MakeTestCertificates(const std::string& dir, TestCertificates& out) {
  out.caCert = dir + "/ca.pem";
  out.serverCert = dir + "/server.pem";
  out.serverKey = dir + "/server.key";
  const std::string caKey = dir + "/ca.key", request = dir + "/server.csr", extensions = dir + "/server.ext";
  {
    std::ofstream ext(extensions);
    ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
           "basicConstraints=CA:FALSE\n"
           "keyUsage=digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n";
  }
  const auto openssl = [](const std::vector<std::string>& args) {
    testsupport::ChildOptions quiet = testsupport::OnPath();
    quiet.readErrors = true;  // read and dropped with the output
    return testsupport::RunProgram("openssl", args, quiet).code == 0;
  };
  return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Testbed CA", "-keyout",
                  caKey, "-out", out.caCert}) &&
         openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", out.serverKey, "-out",
                  request}) &&
         openssl({"x509", "-req", "-in", request, "-CA", out.caCert, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
                  "-extfile", extensions, "-out", out.serverCert});
}

}  // namespace testbed
