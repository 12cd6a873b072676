// The client of a page: it hears the process messages the page's script bridge sends (the
// client handler of the page's browser window). Messages arrive on the engine's UI thread
// (the Qt GUI thread), posted: never inside the page's call.
#pragma once

#include <string>
#include <vector>

class CKWWebPage;

// A call of a page object carried to the browser side: named after the function, one text
// per declared parameter of it.
struct CKWProcessMessage {
  std::wstring name;
  std::vector<std::wstring> arguments;
};

class IKWPageClient {
 public:
  virtual ~IKWPageClient() = default;
  // True when the client handled the message.
  virtual bool OnProcessMessageReceived(CKWWebPage* page, const CKWProcessMessage& message) = 0;
};
