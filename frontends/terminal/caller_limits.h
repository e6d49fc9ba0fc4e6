// Everything the far end of a link (a BBS caller, a terminal) controls, bounded where
// it comes in. The far end is a stranger: its window size, the length of what it sends
// as one sequence, how fast it sends and whether it ever reads what we send are its
// choice, so each has a limit here, with the reason for its value. Past a limit the
// thing is clamped or dropped, or, where nothing sound is left to do, the link is
// taken as lost.
#pragma once
#include <algorithm>
#include <cstddef>

namespace caller_limits {

// A window of up to 512 x 512 cells: more than any real screen at the smallest font,
// and the block picture (one cell per two pixels of 320 x 200) gains nothing past 320
// columns and 100 rows. A report outside 1-512 (telnet NAWS carries 0-65535 each way,
// and 65535 x 65535 cells would be gigabytes) is clamped into it, so every product of
// the two fits a size_t of cells without overflow.
constexpr int kMinWindow = 1;
constexpr int kMaxWindow = 512;
inline int ClampWindow(long n) { return static_cast<int>(std::clamp<long>(n, kMinWindow, kMaxWindow)); }

// An escape sequence the terminal sends (a key's CSI, a reply to a query) is at most
// this long: the longest real ones (a device-attributes reply with a dozen features, a
// mouse report) take under 64 bytes. A longer one is dropped, up to its end, as it
// comes, so the cost of each byte is constant however long the sequence goes on.
constexpr size_t kMaxSequenceBytes = 256;
// The graphics query's answer (an application program command): an id and "OK" or a
// short error message.
constexpr size_t kMaxStringSequenceBytes = 1024;

// The protocol's answers (telnet's refusals of options) wait at most this many bytes
// for a caller who does not read them. Each answer answers a few bytes of the caller's,
// so a caller past this is flooding without reading: the link is taken as lost.
constexpr size_t kMaxWaitingReplyBytes = 64 * 1024;

// Input read in one step of the host's loop: the screen, the Escape time-out and the
// session's limits are looked at between steps, so a caller who sends without pause
// holds none of them up. 4 KiB is a paste of a full screen, read within the same
// millisecond.
constexpr size_t kMaxInputPerStep = 4096;

// A number in a key's escape sequence has at most this many digits: a Unicode code
// point (CSI u) takes 7, and the key decoder's arithmetic overflows on 19. A sequence
// with a longer one is no key, and the digits past these never reach the decoder.
constexpr int kMaxKeyNumberDigits = 7;

// A number in a terminal's reply is clamped to this before any arithmetic: versions
// and feature codes are small, and 9223372036854775807 is not one.
constexpr long kMaxReplyNumber = 99999;
inline long ClampReplyNumber(long n) { return std::clamp<long>(n, 0, kMaxReplyNumber); }

// The last bytes to the caller at the end (the last screen, the modes back, the
// goodbye) get this long in all; a caller who does not take them in that time loses
// them, and the door ends all the same.
constexpr int kLastWordsMilliseconds = 3000;
// Of which the terminal's modes back (colours, cursor) take at most this.
constexpr int kRestoreMilliseconds = 1000;

}  // namespace caller_limits
