#include "terminal_link.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {
long long NowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void LinkOutput::Add(const std::string& bytes) {
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
  if (filter_) filter_->Filter(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pending_);
  else pending_ += bytes;
  peak_ = std::max(peak_, pending_.size() - sent_);
}

bool LinkOutput::Flush() {
  const size_t before = sent_;
  while (sent_ < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      total_ += static_cast<uint64_t>(n);
      sentSinceFull_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      long long now = NowMicroseconds();
      if (fullSince_ >= 0 && now - fullSince_ >= 100000) {
        // How fast the link drains while it is full: what the next frames may cost.
        rate_ = static_cast<double>(sentSinceFull_) * 1e6 / static_cast<double>(now - fullSince_);
        fullSince_ = now;
        sentSinceFull_ = 0;
      } else if (fullSince_ < 0) {
        fullSince_ = now;
        sentSinceFull_ = 0;
      }
      slow_ = true;
      return true;
    }
    return false;
  }
  // A good part of a frame went at once: the link keeps up again.
  if (sent_ - before >= 4096) {
    slow_ = false;
    fullSince_ = -1;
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
