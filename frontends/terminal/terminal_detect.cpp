#include "terminal_detect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "caller_limits.h"

const char* TerminalQueries() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c"; }

namespace {

std::vector<long> Numbers(const std::string& params) {
  std::vector<long> n;
  size_t i = 0;
  while (i < params.size()) {
    size_t j = params.find(';', i);
    if (j == std::string::npos) j = params.size();
    // Clamped before any arithmetic: the terminal may say any number.
    n.push_back(caller_limits::ClampReplyNumber(std::strtol(params.substr(i, j - i).c_str(), nullptr, 10)));
    i = j + 1;
  }
  return n;
}

// Whether `held` is a whole sequence yet: CSI ... final byte, or APC ... ST. Only its
// last byte is new (each byte is looked at as it comes, and a sequence is taken as soon
// as it is whole), so only that byte is looked at: the cost per byte is constant.
enum class Shape { Partial, Csi, Apc, Other };
Shape ShapeOf(const std::string& held) {
  if (held.size() < 2) return Shape::Partial;
  if (held[1] == '[') {
    if (held.size() == 2) return Shape::Partial;
    unsigned char c = static_cast<unsigned char>(held.back());
    return c >= 0x40 && c <= 0x7E ? Shape::Csi : Shape::Partial;
  }
  if (held[1] == '_') {
    return held.size() >= 4 && held[held.size() - 2] == '\x1b' && held.back() == '\\' ? Shape::Apc : Shape::Partial;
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
  // A CSI with a private marker (< = > ?) or an intermediate byte (space to /) is a
  // terminal's report or a control, never a key, and libtermkey misreads them: CSI = 1 R
  // gives a key of no type, CSI $ Z crashes it. Dropped (looked at once per sequence,
  // which is at most kMaxSequenceBytes long).
  if (shape == Shape::Csi && held_.size() > 3) {
    bool report = held_[2] >= '<' && held_[2] <= '?';
    for (size_t i = 2; i + 1 < held_.size() && !report; ++i) report = held_[i] >= 0x20 && held_[i] <= 0x2F;
    if (report) {
      held_.clear();
      return;
    }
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
    if (dropping_ != Dropping::None) {
      Skip(c);
      continue;
    }
    if (held_.empty()) {
      if (c == '\x1b') held_.push_back(c);
      else passed->push_back(c);
      continue;
    }
    held_.push_back(c);
    TakeReply(passed);
    const bool string = held_.size() >= 2 && held_[1] == '_';
    if (held_.size() > (string ? caller_limits::kMaxStringSequenceBytes : caller_limits::kMaxSequenceBytes)) {
      // Longer than any key or reply: dropped, and the rest of it with it as it comes.
      dropping_ = string ? Dropping::String : Dropping::Csi;
      afterEscape_ = held_.back() == '\x1b';
      held_.clear();
    }
  }
}

void ReplyFilter::Skip(char c) {
  if (dropping_ == Dropping::Csi) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x40 && u <= 0x7E) dropping_ = Dropping::None;
    return;
  }
  if (afterEscape_ && c == '\\') dropping_ = Dropping::None;
  afterEscape_ = c == '\x1b';
}

void ReplyFilter::Release(std::string* passed) {
  passed->append(held_);
  held_.clear();
  // An overlong string that stopped coming ends here (its end, ESC \\, is no key a
  // caller can type); nothing of it is a key. An overlong CSI ends at its final byte,
  // any letter, as on a terminal: until then nothing is a key, so a flood of its
  // parameters is no typing either.
  if (dropping_ == Dropping::String) dropping_ = Dropping::None;
}
