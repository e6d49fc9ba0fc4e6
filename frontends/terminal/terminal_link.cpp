/*
 * LinkWriter writes to a link's descriptor without blocking: a socket through send with
 * MSG_DONTWAIT, any other file through a second non-blocking open of its /proc/self/fd entry, and
 * failing that a zero-timeout poll followed by a short write. LinkOutput keeps a pending string
 * with a sent_ offset, hands the unsent tail to its writer on each Flush and clears both once all
 * is out. Reset must come before Add or Flush so that the writer and the filter match the current
 * descriptor. WriteWithin and Drain add a deadline, polling between attempts.
 */
#include "terminal_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
// Where no descriptor of our own can be had: what a poll's room is sure to take.
constexpr size_t kPolledWrite = 256;

// CLOCK_MONOTONIC does not follow wall-clock changes, so deadlines from it cannot jump; 5 s and
// 250,000,000 ns give 5250 ms.
int64_t MonotonicMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}
}  // namespace

void LinkWriter::Open(int fd) {
  Close();
  fd_ = fd;
  struct stat st {};
  socket_ = fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
  // When fstat fails, the descriptor is treated as a non-socket and a private open is still tried.
  if (fd < 0 || socket_) return;
  // A file description of our own (its O_NONBLOCK is ours alone): the shared one keeps
  // its flags, even when this process is killed.
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // On failure own_ stays -1 (Close set it), and Write falls back to polling before each short
  // write.
  own_ = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

void LinkWriter::Close() {
  if (own_ >= 0) ::close(own_);
  own_ = -1;
  fd_ = -1;
  socket_ = false;
}

long LinkWriter::Write(const char* data, size_t size) {
  // MSG_NOSIGNAL: a lost peer is an error, never a signal.
  if (socket_) return ::send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (own_ >= 0) return ::write(own_, data, size);
  // A zero-timeout poll decides whether the shared, possibly blocking descriptor has room.
  pollfd p{fd_, POLLOUT, 0};
  int ready = ::poll(&p, 1, 0);
  if (ready < 0) return -1;
  if (ready == 0 || !(p.revents & POLLOUT)) {
    // An error or hang-up flag becomes EIO, so callers treat the link as lost; otherwise EAGAIN
    // means try later.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      errno = EIO;
      return -1;
    }
    errno = EAGAIN;
    return -1;
  }
  // At most 256 bytes a call: for 1000 bytes, WriteWithin and Flush call again for the rest.
  return ::write(fd_, data, std::min(size, kPolledWrite));
}

bool LinkWriter::WriteWithin(const char* data, size_t size, int milliseconds) {
  const int64_t deadline = MonotonicMilliseconds() + milliseconds;
  while (size > 0) {
    long n = Write(data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    // A zero return and EAGAIN, EWOULDBLOCK or EINTR all fall through to the wait; any other errno
    // ends the attempt.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    // Each wait is capped at 100 ms, so a 1000 ms deadline is rechecked about ten times; the next
    // Write, not this poll's result, decides progress.
    if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100))) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return isatty(a) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) &&
         sa.st_rdev == sb.st_rdev;
}

long ReadLink(int fd, void* buffer, size_t size) {
  long n = ::recv(fd, buffer, size, MSG_DONTWAIT);
  // A non-socket fails recv with ENOTSOCK and is read instead, which waits unless a poll said data
  // is ready.
  if (n < 0 && errno == ENOTSOCK) n = ::read(fd, buffer, size);
  return n;
}

size_t LinkOutput::KernelQueued() const {
  int n = 0;
  // TIOCOUTQ is SIOCOUTQ: a tty's output queue, or what a socket has not yet sent.
  if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

void LinkOutput::Reset(int fd, LinkFilter* filter) {
  fd_ = fd;
  writer_.Open(fd);
  filter_ = filter;
  pending_.clear();
  sent_ = 0;
}

void LinkOutput::Add(const std::string& bytes) {
  // Once everything earlier has gone out, the buffer restarts instead of growing with bytes
  // already sent.
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
  if (filter_) filter_->Filter(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pending_);
  else pending_ += bytes;
  // peak_ keeps the largest unsent backlog ever seen; Reset leaves it as it is.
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
    long n = writer_.Write(data, size);
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      total_ += static_cast<uint64_t>(n);
      continue;
    }
    // EINTR retries at once; EAGAIN stops with true, leaving the rest pending for the next Flush;
    // a zero return or any other error reports a lost link.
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
    // Unlike WriteWithin, the whole remaining time goes into one poll; EINTR just loops back to
    // Flush.
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
}
