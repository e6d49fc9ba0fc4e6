#include "terminal_link.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

size_t LinkOutput::KernelQueued() const {
  int n = 0;
  // TIOCOUTQ is SIOCOUTQ: a tty's output queue, or what a socket has not yet sent.
  if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

void LinkOutput::Reset(int fd, LinkFilter* filter) {
  fd_ = fd;
  struct stat st {};
  socket_ = fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
  filter_ = filter;
  pending_.clear();
  sent_ = 0;
}

void LinkOutput::Add(const std::string& bytes) {
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
  if (filter_) filter_->Filter(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pending_);
  else pending_ += bytes;
  peak_ = std::max(peak_, pending_.size() - sent_);
}

void LinkOutput::AddUnfiltered(const std::string& bytes) {
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
  pending_ += bytes;
  peak_ = std::max(peak_, pending_.size() - sent_);
}

bool LinkOutput::Flush() {
  while (sent_ < pending_.size()) {
    const char* data = pending_.data() + sent_;
    const size_t size = pending_.size() - sent_;
    ssize_t n = socket_ ? ::send(fd_, data, size, MSG_NOSIGNAL) : ::write(fd_, data, size);
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      total_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  pending_.clear();
  sent_ = 0;
  return true;
}

bool LinkOutput::Drain(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (!Flush()) return false;
    if (Empty()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
}
