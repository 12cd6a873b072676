/*
 * Holds one post function behind a mutex: setting swaps it under the lock, and posting copies it
 * under the lock and calls the copy unlocked, so a slow or reinstalling function never holds the
 * lock.
 */
#include "WindowPost.h"

#include <mutex>

namespace {

std::mutex& PostLock() {
  static std::mutex lock;
  return lock;
}

WindowPostFunction& InstalledPost() {
  static WindowPostFunction post;
  return post;
}

}  // namespace

void SetWindowPostFunction(WindowPostFunction post) {
  std::lock_guard<std::mutex> guard(PostLock());
  InstalledPost() = std::move(post);
}

BOOL PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPostFunction post;
  {
    std::lock_guard<std::mutex> guard(PostLock());
    post = InstalledPost();
  }
  return post ? post(window, message, wParam, lParam) : FALSE;
}
