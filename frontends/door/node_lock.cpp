#include "node_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kNodesFolder[] = ".nodes";
constexpr char kFolderLock[] = "lock";

void LockWaiting(int fd, int operation) {
  while (flock(fd, operation) != 0 && errno == EINTR) {
  }
}

// The address a held node's file names (at most kMaxAddressSize bytes are read).
std::string HeldAddress(int fd) {
  char bytes[kMaxAddressSize];
  const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
  return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : std::string();
}

bool Fail(const std::string& what, std::string* error) {
  *error = "nodes: " + what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

NodeGrant TakeNode(int inboxFd, int nodes, int perAddress, const std::string& address, NodeLock* out,
                   std::string* error) {
  if (mkdirat(inboxFd, kNodesFolder, 0700) != 0 && errno != EEXIST) {
    Fail(kNodesFolder, error);
    return NodeGrant::Failed;
  }
  const int folder = openat(inboxFd, kNodesFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    Fail(kNodesFolder, error);
    return NodeGrant::Failed;
  }
  // The folder's lock is a file in it, opened for writing: over NFS, flock on a
  // directory holds only on its own host, and a file's only for a writer.
  const int lock = openat(folder, kFolderLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (lock < 0) {
    Fail(std::string(kNodesFolder) + "/" + kFolderLock, error);
    close(folder);
    return NodeGrant::Failed;
  }
  const std::string mine = address.substr(0, kMaxAddressSize);
  LockWaiting(lock, LOCK_EX);
  int fromAddress = 0;
  NodeLock taken;
  NodeGrant grant = NodeGrant::Granted;
  for (int node = 1; node <= nodes && grant == NodeGrant::Granted; ++node) {
    const std::string name = std::to_string(node);
    const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      Fail(std::string(kNodesFolder) + "/" + name, error);
      grant = NodeGrant::Failed;
      break;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Free: the lowest free one is ours, the others are let go at once.
      if (taken.fd < 0) {
        taken.fd = fd;
        taken.node = node;
      } else {
        close(fd);
      }
      continue;
    }
    if (!mine.empty() && HeldAddress(fd) == mine) ++fromAddress;
    close(fd);
    if (perAddress > 0 && !mine.empty() && fromAddress >= perAddress) grant = NodeGrant::AddressBusy;
  }
  if (grant == NodeGrant::Granted && taken.fd < 0) grant = NodeGrant::AllBusy;
  if (grant == NodeGrant::Granted) {
    // The address is in place before the folder's lock goes: the next caller counts it.
    if (ftruncate(taken.fd, 0) != 0 || pwrite(taken.fd, mine.data(), mine.size(), 0) != static_cast<ssize_t>(mine.size())) {
      Fail(std::string(kNodesFolder) + "/" + std::to_string(taken.node), error);
      grant = NodeGrant::Failed;
    }
  }
  if (grant != NodeGrant::Granted && taken.fd >= 0) close(taken.fd);
  LockWaiting(lock, LOCK_UN);
  close(lock);
  close(folder);
  if (grant == NodeGrant::Granted) *out = taken;
  return grant;
}
