// A window on the test's thread that keeps every progress message posted to it, as the update
// window gets them: the work runs on a thread of its own while the test's event loop runs.
#pragma once

#include <functional>
#include <vector>

#include "platform/win32.h"

namespace updatertest {

struct Post {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class CProgressWindow {
 public:
  CProgressWindow();
  ~CProgressWindow();
  CProgressWindow(const CProgressWindow&) = delete;
  CProgressWindow& operator=(const CProgressWindow&) = delete;

  HWND Handle() const { return m_hwnd; }
  // Runs `work` on another thread and dispatches the posts meanwhile (each seen by `onPost`
  // as it arrives); afterwards every post the work made has arrived. Returns what work returned.
  bool Run(const std::function<bool()>& work, const std::function<void(const Post&)>& onPost = {});
  // Dispatches what is already queued (posts of work done on this thread).
  void TakeQueued();
  const std::vector<Post>& Posts() const { return m_posts; }
  void Clear() { m_posts.clear(); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  std::vector<Post> m_posts;
  std::function<void(const Post&)> m_onPost;
};

}  // namespace updatertest
