// What a terminal sends as keys, turned into the PC's keystrokes. A terminal sends
// characters and escape sequences, not key positions: printable text goes through the
// PC keyboard's text rules, the keys that have sequences (arrows, PgUp, F1...) through
// its key rules, and the control codes are the keys that type them (8 or 127
// Backspace, 9 Tab, CR, LF, CR LF or CR NUL one Enter, 27 alone Escape, ESC before a
// key Alt, 1-26 Ctrl with a letter, 3 Ctrl+Break). The sequences are decoded by
// libtermkey, with the ANSI-BBS forms of BBS terminal programs added (CSI K End,
// CSI V PgUp, CSI U PgDn, CSI @ Insert).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bios_keyboard.h"
#include "cr_pairs.h"

struct TermKeyInstance;  // libtermkey's TermKey, kept out of this header

struct TerminalKey {
  bool isBreak = false;  // Ctrl+Break (Ctrl+C)
  KeyStroke stroke = 0;
  bool operator==(const TerminalKey& o) const { return isBreak == o.isBreak && stroke == o.stroke; }
};

class TerminalKeys {
 public:
  // `utf8`: typed text arrives in UTF-8; otherwise each byte is a code page 437 character.
  // `del127IsDelete`: the terminal sends 127 for Delete (BBS terminal programs), so only 8
  // is Backspace.
  // `term`: the terminfo name of the terminal's key sequences; empty: TERM's.
  explicit TerminalKeys(bool utf8, bool del127IsDelete = false, const std::string& term = "");
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  void SetDel127IsDelete(bool on) { del127IsDelete_ = on; }
  // Takes bytes from the terminal, all of them (what does not fit in the decoder's buffer
  // is decoded ahead).
  void Push(const uint8_t* data, size_t size);
  // Appends the keys that are complete. An Escape that may begin a sequence is held
  // until `force` (the host's wait for the rest has passed).
  void Decode(std::vector<TerminalKey>* out, bool force);
  // Whether an Escape (or another part of a sequence) waits for the rest.
  bool Waiting() const { return waiting_; }
  // How many more bytes Push takes now (less than a few may be swallowed by the Enter rules).
  size_t Room() const;
  // How long to wait for the rest of a sequence, in milliseconds.
  int WaitMilliseconds() const;
  // Starts over as a new decoder for the same terminal would (what is held is dropped),
  // without reading the terminal's description again: that is most of what building
  // one costs, and the fuzz target decodes a new stream thousands of times a second.
  void Reset();

 private:
  void Emit(const void* key, std::vector<TerminalKey>* out);
  TermKeyInstance* tk_;
  bool utf8_;
  bool del127IsDelete_;
  std::vector<TerminalKey> ready_;  // decoded ahead of the bytes still in libtermkey
  CrPairs crPairs_;
  int continuation_ = 0;  // UTF-8 continuation bytes still to come
  bool afterEscape_ = false;  // the last byte was ESC
  bool inCsi_ = false;        // within a CSI's parameters
  // The parameters of the CSI within, as far as libtermkey reads them.
  struct CsiSeen {
    int parameter = 0;          // which one the digits are of (0: the first)
    int digits = 0;             // of that one so far
    long first = -1;            // the first one's value; -1: none
    bool thirdPresent = false;
    bool overlong = false;      // one had more digits than any key's
    // Takes a digit; false when it is one too many (left out).
    bool Digit(uint8_t b);
    void NextParameter();
    // Whether libtermkey reads a CSI of these parameters ending in `final` soundly.
    bool SafeToDecode(uint8_t final) const;
  } csi_;
  bool waiting_ = false;
};
