/*
 * Gives the process a private mount namespace: it tries unshare(CLONE_NEWNS) directly, and when
 * that is refused also creates a user namespace, denies setgroups and maps the current uid and gid
 * to 0, in that order since an unprivileged gid map needs setgroups denied first. Then every mount
 * is made private, recursively.
 */
#include "mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace {

// Writes one line into a /proc file of this process; false if it cannot.
bool WriteProcFile(const char* path, const std::string& line) {
  int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

}  // namespace

bool OwnMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
