#include "FlushModuleVolume.h"

#include <fcntl.h>
#include <unistd.h>

#include "PathUtil.h"
#include "platform/win32.h"

bool FlushModuleVolume()
{
  // The volume is the file system of the updater's own folder (a drive letter's volume
  // handle on Windows).
  const int folder = open(win32::ToNativePath(GetModuleDir()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return false;
  const bool ok = syncfs(folder) == 0;
  close(folder);
  return ok;
}
