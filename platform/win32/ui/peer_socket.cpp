/*
 * Runs the process's side of cross-process window messages. Start binds a datagram socket at this
 * process's path from the window directory and hands each valid datagram to a receiver on a
 * detached thread. Send opens a fresh socket for each message and writes one fixed-size datagram
 * to the target process's path. The receiver accepts only datagrams of the exact size with the
 * right magic that carry credentials of the same user id.
 */
#include "platform/win32/ui/peer_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/ui/window_directory.h"

namespace win32::ui {

namespace {

constexpr uint32_t kMagic = 0x57494E4D;  // "WINM"

// The layout has a fixed size; an HWND travels as 32 bits and is widened back on receipt.
struct CDatagram {
  uint32_t magic;
  uint32_t hwnd;
  uint32_t msg;
  uint32_t reserved;
  uint64_t wParam;
  int64_t lParam;
};

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must fit with its terminating zero, since memset has already zeroed the rest.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

CPeerSocket& CPeerSocket::Instance() {
  // Never destroyed: the receiving thread uses it until the process ends.
  static CPeerSocket* s_instance = new CPeerSocket();
  return *s_instance;
}

bool CPeerSocket::Start(Receiver receiver) {
  // Start runs its body at most once; if binding fails, `s_started` stays false and later calls do
  // not retry.
  static std::once_flag s_once;
  static bool s_started = false;
  std::call_once(s_once, [&] {
    std::string path = CWindowDirectory::Instance().SocketPath(getpid());
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int on = 1;
    // SO_PASSCRED makes the kernel attach SCM_CREDENTIALS to each received datagram, including
    // those from senders that never set it.
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    // A socket file left at the path would make bind fail, so it is removed first.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::fprintf(stderr, "win32: cannot bind %s: %s\n", path.c_str(), std::strerror(errno));
      close(fd);
      return;
    }
    m_fd = fd;
    m_receiver = receiver;
    std::thread([this] { ReceiveLoop(); }).detach();
    s_started = true;
  });
  return s_started;
}

void CPeerSocket::ReceiveLoop() {
  for (;;) {
    CDatagram d{};
    iovec iov{&d, sizeof d};
    // The buffer is sized and aligned for exactly one ucred control message.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr mh{};
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = control;
    mh.msg_controllen = sizeof control;
    ssize_t n = recvmsg(m_fd, &mh, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "win32: message socket failed: %s\n", std::strerror(errno));
      return;
    }
    const ucred* cred = nullptr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
        cred = reinterpret_cast<const ucred*>(CMSG_DATA(c));
    }
    // A datagram without credentials is dropped like one from another user.
    if (!cred || cred->uid != getuid()) {
      std::fprintf(stderr, "win32: dropped a message datagram from another user\n");
      continue;
    }
    // A datagram longer than a message arrives cut to its size: it is no message either.
    if (n != static_cast<ssize_t>(sizeof d) || (mh.msg_flags & MSG_TRUNC) != 0 || d.magic != kMagic) {
      std::fprintf(stderr, "win32: dropped a malformed message datagram from process %d\n", cred->pid);
      continue;
    }
    // The receiver runs on this socket thread, not on a window's thread.
    m_receiver(reinterpret_cast<HWND>(static_cast<uintptr_t>(d.hwnd)), d.msg, d.wParam, d.lParam, cred->pid);
  }
}

bool CPeerSocket::Send(pid_t pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  sockaddr_un addr;
  if (!MakeAddress(CWindowDirectory::Instance().SocketPath(pid), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // clang-format off
  CDatagram d{kMagic, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)), msg, 0,
              static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)};
  // clang-format on
  ssize_t n = sendto(fd, &d, sizeof d, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  close(fd);
  // Only a complete write counts as delivered; an unreachable path or a failed socket gives false.
  return n == static_cast<ssize_t>(sizeof d);
}

}  // namespace win32::ui
