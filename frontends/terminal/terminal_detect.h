// What the terminal can show, asked once at start: the kitty graphics query, the cell's
// and the text area's size in pixels (CSI 16 t, CSI 14 t, for the pictures' size), then
// the primary device attributes (CSI c), which every terminal answers and which so ends
// the questions. A sixel terminal lists 4 in its attributes; a BBS terminal program of
// the CTerm family answers CSI = 67;84;101;114;109;major;minor c (sixel from version
// 1189); a kitty graphics terminal answers the graphics query before the attributes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct TerminalReplies {
  bool answered = false;  // the device attributes came
  bool sixel = false;
  bool kitty = false;
  int ctermVersion = -1;  // major*1000 + minor; -1: not a CTerm terminal
  // The cell's and the text area's size in pixels (XTWINOPS 16 and 14), as reported (at
  // most 100,000 each); 0 when not.
  int cellWidth = 0, cellHeight = 0;
  int areaWidth = 0, areaHeight = 0;
};

// The queries, in the order they are sent.
const char* TerminalQueries();

// Takes the replies to the queries out of what the terminal sends, for as long as the
// program runs, passing everything else (the keys) on. The frontend asks for the device
// attributes again after each frame: their reply says the terminal has taken the frame
// (no key sends anything like it). A late reply to the graphics query goes too.
class ReplyFilter {
 public:
  void Feed(const uint8_t* data, size_t size, std::string* passed);
  // What is held as a possible start of a reply (an Escape, say) is passed on: nothing
  // more of it came in the time a key's sequence takes.
  void Release(std::string* passed);
  // Also while an overlong string is being dropped: it ends by time as well.
  bool Holding() const { return !held_.empty() || dropping_ == Dropping::String; }
  // Bytes held now: never more than the longest sequence taken (caller_limits.h).
  size_t HeldBytes() const { return held_.size(); }
  // What the first replies said.
  const TerminalReplies& replies() const { return replies_; }
  bool Done() const { return replies_.answered; }
  // Device attribute replies so far.
  uint64_t answers() const { return answers_; }

 private:
  void TakeReply(std::string* passed);
  // A window size report (CSI 6;h;w t or CSI 4;h;w t): read, true; else false.
  bool TakeSize();
  void Skip(char c);
  TerminalReplies replies_;
  uint64_t answers_ = 0;
  std::string held_;  // an escape sequence being read
  // An overlong sequence being dropped up to its end: a CSI's final byte, a string's ST.
  enum class Dropping { None, Csi, String };
  Dropping dropping_ = Dropping::None;
  bool afterEscape_ = false;  // the last byte dropped of a string was an Escape
};
