#include "terminal_detect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

const char* TerminalQueries() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c"; }

namespace {

std::vector<long> Numbers(const std::string& params) {
  std::vector<long> n;
  size_t i = 0;
  while (i < params.size()) {
    size_t j = params.find(';', i);
    if (j == std::string::npos) j = params.size();
    n.push_back(std::strtol(params.substr(i, j - i).c_str(), nullptr, 10));
    i = j + 1;
  }
  return n;
}

// Whether `held` is a whole sequence yet: CSI ... final byte, or APC ... ST.
enum class Shape { Partial, Csi, Apc, Other };
Shape ShapeOf(const std::string& held) {
  if (held.size() < 2) return Shape::Partial;
  if (held[1] == '[') {
    for (size_t i = 2; i < held.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(held[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1 == held.size() ? Shape::Csi : Shape::Other;
    }
    return Shape::Partial;
  }
  if (held[1] == '_') {
    size_t st = held.find("\x1b\\", 2);
    if (st == std::string::npos) return held.size() > 4096 ? Shape::Other : Shape::Partial;
    return st + 2 == held.size() ? Shape::Apc : Shape::Other;
  }
  return Shape::Other;
}

}  // namespace

void ReplyFilter::TakeReply(std::string* passed) {
  // An Escape key just before a reply: the key goes on, the reply is read.
  if (held_.size() == 2 && held_[1] == '\x1b') {
    passed->push_back('\x1b');
    held_.erase(0, 1);
    return;
  }
  Shape shape = ShapeOf(held_);
  if (shape == Shape::Partial) return;
  if (shape == Shape::Csi && held_.back() == 'c' && held_.size() > 3 && (held_[2] == '?' || held_[2] == '=')) {
    ++answers_;
    if (replies_.answered) {
      held_.clear();
      return;
    }
    std::vector<long> n = Numbers(held_.substr(3, held_.size() - 4));
    if (held_[2] == '=' && n.size() >= 7 && n[0] == 67 && n[1] == 84 && n[2] == 101 && n[3] == 114 && n[4] == 109) {
      replies_.ctermVersion = static_cast<int>(n[5] * 1000 + n[6]);
      if (replies_.ctermVersion >= 1189) replies_.sixel = true;
    } else if (held_[2] == '?') {
      for (size_t i = 1; i < n.size(); ++i)
        if (n[i] == 4) replies_.sixel = true;
    }
    replies_.answered = true;
    held_.clear();
    return;
  }
  if (shape == Shape::Csi && held_.back() == 't' && TakeSize()) {
    held_.clear();
    return;
  }
  if (shape == Shape::Apc && held_.size() > 3 && held_[2] == 'G') {
    if (held_.find(";OK") != std::string::npos && !replies_.answered) replies_.kitty = true;
    held_.clear();
    return;
  }
  passed->append(held_);
  held_.clear();
}

bool ReplyFilter::TakeSize() {
  std::vector<long> n = Numbers(held_.substr(2, held_.size() - 3));
  if (n.size() != 3 || (n[0] != 6 && n[0] != 4)) return false;
  // A stranger's numbers: kept within bounds; whether they are believed is the
  // picture's business.
  const int height = static_cast<int>(std::clamp(n[1], 0L, 100000L));
  const int width = static_cast<int>(std::clamp(n[2], 0L, 100000L));
  if (n[0] == 6) {
    replies_.cellHeight = height;
    replies_.cellWidth = width;
  } else {
    replies_.areaHeight = height;
    replies_.areaWidth = width;
  }
  return true;
}

void ReplyFilter::Feed(const uint8_t* data, size_t size, std::string* passed) {
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (held_.empty()) {
      if (c == '\x1b') held_.push_back(c);
      else passed->push_back(c);
      continue;
    }
    held_.push_back(c);
    TakeReply(passed);
  }
}

void ReplyFilter::Release(std::string* passed) {
  passed->append(held_);
  held_.clear();
}
