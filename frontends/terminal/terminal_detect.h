// What the terminal can show, asked once at start: the kitty graphics query, then the
// primary device attributes (CSI c), which every terminal answers and which so ends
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
};

// The queries, in the order they are sent.
const char* TerminalQueries();

// Takes the replies to the queries out of what the terminal sends, passing everything
// else (keys typed meanwhile) on, until the device attributes have come.
class ReplyFilter {
 public:
  void Feed(const uint8_t* data, size_t size, std::string* passed);
  // The questions are over: what is held as a possible start of a reply is passed on.
  void Finish(std::string* passed);
  const TerminalReplies& replies() const { return replies_; }
  bool Done() const { return replies_.answered; }

 private:
  void TakeReply(std::string* passed);
  TerminalReplies replies_;
  std::string held_;  // an escape sequence being read
};
