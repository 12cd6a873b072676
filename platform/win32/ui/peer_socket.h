// The process's message socket: a Unix datagram socket in the window directory over which
// other processes of the user post window messages. Each datagram carries one message; the
// kernel adds the sender's credentials, and datagrams from another user are dropped.
#pragma once

#include <sys/types.h>

#include "platform/win32/types.h"

namespace win32::ui {

class CPeerSocket {
 public:
  typedef void (*Receiver)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, pid_t sender);

  static CPeerSocket& Instance();

  // Binds the socket and starts the receiving thread (once per process).
  bool Start(Receiver receiver);
  // Sends one message to the socket of process `pid`; false when it cannot be delivered.
  bool Send(pid_t pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  CPeerSocket() = default;
  void ReceiveLoop();

  int m_fd = -1;
  Receiver m_receiver = nullptr;
};

}  // namespace win32::ui
