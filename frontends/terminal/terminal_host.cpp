// The terminal host. The programs are single-threaded and block only inside the host's
// calls, so all of the terminal's work happens there, as in the window: input is read
// and decoded, keys go into the BIOS buffer as it has room, and a frame is drawn when
// the emulated screen changed, at most once an emulated display frame and only once
// the last frame has left: on a slow link frames are dropped, never queued, and the
// next one is drawn from the newest screen. Between calls that must wait, the process
// sleeps in poll until input, room on the link, a signal or the next frame.
#include "terminal_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bios_keyboard.h"
#include "block_picture.h"
#include "caller_limits.h"
#include "cell_painter.h"
#include "display_timing.h"
#include "dos_runtime.h"
#include "frame_pacer.h"
#include "picture_fit.h"
#include "pixel_pictures.h"
#include "rom_text_finder.h"
#include "screen_fit.h"
#include "pc_speaker.h"
#include "screen_render.h"
#include "session_limits.h"
#include "terminal_detect.h"
#include "terminal_keys.h"
#include "terminal_options.h"
#include "terminal_session.h"
#include "vga.h"

namespace {

// Keys waiting for room in the BIOS buffer (a paste); when this many wait, the input is
// left unread and the kernel holds the rest.
constexpr size_t kMaxQueuedKeys = 4096;
constexpr int kScreenColumns = 80, kScreenRows = 25;
// How often the block tiers look for ROM-font text anew; in between the glyphs found
// are only checked.
constexpr uint64_t kTextSearchInterval = timing::TicksFromMicroseconds(250'000);
// How long a 24-row terminal shows its note that a row is hidden.
constexpr uint64_t kShortNoteTime = timing::TicksFromMicroseconds(6'000'000);
// A new frame is made only when the terminal has taken the last one but this much: the
// kernel's buffers (a pty's, a socket's) would otherwise hold seconds of frames on a
// slow link, and a key's answer would wait behind them.
constexpr size_t kKernelQueueLimit = 2048;
// The first frames are cut to this many bytes, and the cut doubles with every frame the
// link takes in time; once the link falls behind, a frame is what it took in a fifth
// of a second.
constexpr size_t kFirstBudget = 16384;
constexpr size_t kMaxBudget = size_t{1} << 24;
constexpr size_t kUnaskedFrameBytes = 64;

enum class Shown { Nothing, Text, Blocks, Pixels };

std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class TerminalHost final : public Host {
 public:
  TerminalHost(std::string name, const TerminalLink& link) : name_(std::move(name)), link_(link) {}

  ~TerminalHost() override { terminal_session::Restore(); }

  bool Open(std::string* error) {
    TerminalSettings settings;
    if (!ReadTerminalSettings(&settings, error)) return false;
    if (link_.utf8 == kLinkUtf8UnlessBbsTerminal) settings.utf8UnlessBbs = true;
    else if (link_.utf8 >= 0) settings.utf8 = link_.utf8;
    settings.bitsPerSecond = link_.bitsPerSecond;
    if (!link_.graphics.empty()) settings.graphicsSet = GraphicsTierFromName(link_.graphics, &settings.graphics);
    if (!terminal_session::Begin(link_, error)) return false;
    output_.Reset(link_.outputFd, link_.outputFilter);
    // The size before the questions: a size the terminal reports meanwhile (a telnet
    // client's NAWS comes at once) is kept.
    columns_ = caller_limits::ClampWindow(link_.columns);
    rows_ = caller_limits::ClampWindow(link_.rows);
    std::string early = Detect(settings.queryMilliseconds);
    std::string type = link_.inputFilter ? link_.inputFilter->TerminalType() : std::string();
    if (type.empty()) type = link_.terminalType;
    settings.terminalType = LowerCase(type);
    options_ = DecideTerminalOptions(settings, replies_);
    // Decided without the answer it hinges on: a late one still counts (ReadInput).
    setByLateAnswer_ = settings.utf8UnlessBbs && settings.utf8 < 0 && !replies_.answered && settings.queryMilliseconds > 0;
    UseCharacters();
    keys_->Push(reinterpret_cast<const uint8_t*>(early.data()), early.size());
    // The terminal shows its own cursor, and blinking by the attribute: a host that woke
    // for their flips would only find nothing to send (a few hundred callers at once
    // would feel those wakeups).
    pacer_.IgnoreFlips();
    const char* stats = std::getenv("MORVA_TERM_STATS");
    stats_ = stats && *stats && *stats != '0';
    if (stats_) pacer_.KeepStatistics();
    ReadSize();
    cell_ = CellSizeFrom(replies_, columns_, rows_);
    StartScreen();
    limits_.Start(link_.timeLimit, link_.idleLimit, Now());
    return true;
  }

  uint64_t Now() override { return pacer_.Now(); }

  void WaitUntil(uint64_t ticks) override {
    for (;;) {
      Pump();
      uint64_t now = Now();
      Present(now);
      if (now >= ticks) return;
      Sleep(std::min(ticks, NextWake(now)));
    }
  }

  void ServiceInput() override {
    Pump();
    // Programs that poll run this often; the screen is looked at once a frame.
    uint64_t now = Now();
    if (!pacer_.CheckedInFrameOf(now)) Present(now);
  }

  void WaitForInput() override {
    for (;;) {
      Pump();
      if (KeyboardCount() > 0 || BreakPending()) return;
      uint64_t now = Now();
      // The program is about to idle: what it drew is shown now (or at the next frame).
      Present(now);
      Sleep(NextWake(now));
    }
  }

  // The process's standard output is the terminal being drawn on.
  bool StandardOutputIsConsole() const override { return true; }

  void AtExit(int) override {
    // The last screen stays on the terminal, with the cursor where the program left it
    // (below the picture in graphics mode), for the shell's prompt: all of it within
    // one deadline. A terminal that has not taken what was on its way by then is not
    // reading, and gets nothing more.
    const uint64_t deadline = Now() + timing::TicksFromMicroseconds(caller_limits::kLastWordsMilliseconds * 1000ull);
    if (!lost_ && output_.Drain(MillisecondsUntil(deadline))) {
      if (!tooSmall_) {
        Draw(Now(), SIZE_MAX, true);
        if (shown_ != Shown::Text) {
          std::string end = "\x1b[0m\x1b[" + std::to_string(std::min(rows_, shown_ == Shown::Pixels ? kScreenRows : rows_)) +
                            "H\r\n";
          output_.Add(end);
        }
      }
      if (output_.Drain(MillisecondsUntil(deadline))) SettleReplies(deadline);
    }
    terminal_session::Restore();
    if (stats_) PrintStatistics();
    if (endSignal_ != 0 && link_.raiseEndSignal) {
      // Ended by a signal: the parent sees it as such.
      signal(endSignal_, SIG_DFL);
      raise(endSignal_);
    }
  }

 private:
  // Reads the answers still owed, so that none arrives after the end as if typed at the
  // shell's prompt.
  void SettleReplies(uint64_t deadline) {
    if (!acknowledges_) return;
    std::string rest;
    ReadReplies(std::min(deadline, Now() + timing::TicksFromMicroseconds(1'000'000)),
                [&] { return replyFilter_.answers() >= asked_; }, &rest);
  }

  int MillisecondsUntil(uint64_t deadline) {
    uint64_t now = Now();
    return now >= deadline ? 0 : static_cast<int>(timing::MicrosecondsFromTicks(deadline - now) / 1000);
  }

  // Reads the terminal's replies until `done` holds, the input ends or `deadline` passes;
  // what else came (keys) goes to `passed`.
  template <typename Done>
  void ReadReplies(uint64_t deadline, Done done, std::string* passed) {
    while (!done() && !flooded_) {
      uint64_t now = Now();
      if (now >= deadline) return;
      pollfd p{link_.inputFd, POLLIN, 0};
      int ms = static_cast<int>(timing::MicrosecondsFromTicks(deadline - now) / 1000) + 1;
      if (::poll(&p, 1, ms) <= 0) continue;
      uint8_t buf[512];
      long n = ReadLink(link_.inputFd, buf, sizeof buf);
      if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        return;
      }
      std::string bytes = Unfilter(buf, static_cast<size_t>(n));
      replyFilter_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), passed);
    }
  }

  // Sends the queries and reads the replies for at most `milliseconds`; returns what
  // else came in meanwhile (keys typed early).
  std::string Detect(int milliseconds) {
    std::string passed;
    if (milliseconds <= 0) return passed;
    output_.Add(TerminalQueries());
    if (!output_.Drain(milliseconds)) return passed;
    ReadReplies(Now() + timing::TicksFromMicroseconds(static_cast<uint64_t>(milliseconds) * 1000),
                [&] { return replyFilter_.Done() && !(link_.inputFilter && link_.inputFilter->TerminalTypePending()); },
                &passed);
    replies_ = replyFilter_.replies();
    // A terminal that answered is asked again after every frame (see LinkBusy).
    acknowledges_ = replies_.answered;
    asked_ = replyFilter_.answers();
    return passed;
  }

  std::string Unfilter(const uint8_t* data, size_t size) {
    std::string out;
    if (link_.inputFilter) {
      link_.inputFilter->Filter(data, size, &out);
      std::string reply;
      link_.inputFilter->TakeReply(&reply);
      if (!reply.empty() && !flooded_) {
        // Sent now; a link lost meanwhile shows at the next look at it. A caller who
        // keeps asking without reading the answers is taken as lost (at the next Pump).
        if (output_.Empty()) repliesWaiting_ = 0;
        repliesWaiting_ += reply.size();
        if (repliesWaiting_ > caller_limits::kMaxWaitingReplyBytes) {
          flooded_ = true;
        } else {
          output_.AddUnfiltered(reply);
          output_.Flush();
        }
      }
      int c = 0, r = 0;
      if (link_.inputFilter->SizeChanged(&c, &r)) SetSize(c, r);
    } else {
      out.assign(reinterpret_cast<const char*>(data), size);
    }
    return out;
  }

  void ReadSize() {
    if (!link_.sizeFromTty) return;
    winsize ws{};
    if (::ioctl(link_.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) SetSize(ws.ws_col, ws.ws_row);
  }

  void SetSize(int columns, int rows) {
    columns = caller_limits::ClampWindow(columns);
    rows = caller_limits::ClampWindow(rows);
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    if (started_) StartScreen();
  }

  // A clean terminal to draw on: everything is sent again.
  void StartScreen() {
    started_ = true;
    std::string s = "\x1b[0m\x1b[H\x1b[2J";
    fit_ = FitOf(columns_, rows_);
    tooSmall_ = fit_ == ScreenFit::TooSmall;
    if (tooSmall_) {
      int row = 1;
      for (const std::string& line : TooSmallMessage(name_, columns_, rows_))
        s += "\x1b[" + std::to_string(row++) + "H" + line;
    }
    if (shown_ == Shown::Pixels && options_.graphics == GraphicsTier::Kitty) AppendKittyRemoval(&s);
    output_.Add(s);
    shown_ = Shown::Nothing;
    painter_.Forget();
    painterTop_ = -1;
    pacer_.Forget();
    pacer_.Force();
  }

  void Pump() {
    if (int sig = terminal_session::EndSignal()) {
      endSignal_ = sig;
      // A hang-up means the terminal is gone: nothing more is drawn.
      if (sig == SIGHUP) lost_ = true;
      ExitProgram(sig == SIGHUP ? link_.lostStatus : 128 + sig);
    }
    if (terminal_session::TakeResize()) ReadSize();
    ListenToSpeaker();
    if (flooded_ || !output_.Flush()) Lost();
    ReadInput();
    FeedKeys();
    // A launcher's limit, once the keys that came are counted: the program ends as on a
    // lost link, the terminal as at an end.
    if (int status = limits_.Passed(Now())) ExitProgram(status);
  }

  // The PC speaker is heard as the terminal's bell: one BEL each time it starts to
  // sound, sent at once, whatever the pictures are doing.
  void ListenToSpeaker() {
    SpeakerChange change;
    while (SpeakerTakeChange(&change)) {
      if (change.on && !speakerOn_ && !lost_) output_.Add("\a");
      speakerOn_ = change.on;
    }
  }

  [[noreturn]] void Lost() {
    lost_ = true;
    ExitProgram(link_.lostStatus);
  }

  bool Reading() const { return queue_.size() < kMaxQueuedKeys && keys_->Room() > 0; }

  // At most a step's worth of input (caller_limits.h): the rest waits in the kernel for
  // the next step, after the screen and the limits have had their turn.
  void ReadInput() {
    size_t budget = caller_limits::kMaxInputPerStep;
    while (Reading() && budget > 0) {
      pollfd p{link_.inputFd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
      if (!(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR)) Lost();
        return;
      }
      uint8_t buf[1024];
      size_t room = std::min({sizeof buf, keys_->Room(), budget});
      long n = ReadLink(link_.inputFd, buf, room);
      if (n == 0) Lost();  // end of input: the terminal is gone
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        Lost();
      }
      std::string bytes = Unfilter(buf, static_cast<size_t>(n));
      std::string keys;
      replyFilter_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &keys);
      if (setByLateAnswer_ && replyFilter_.Done()) TakeLateAnswer();
      keys_->Push(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
      heldSince_ = replyFilter_.Holding() ? (heldSince_ ? heldSince_ : Now()) : 0;
      budget -= static_cast<size_t>(n);
      if (static_cast<size_t>(n) < room) return;
    }
  }

  // The answer to the start's questions came after their wait, the screen already drawn
  // in UTF-8: a BBS terminal program gets everything again in code page 437, and its
  // keys are read as such from here on (what it typed before was read as UTF-8).
  void TakeLateAnswer() {
    setByLateAnswer_ = false;
    if (replyFilter_.replies().ctermVersion < 0) return;
    options_.utf8 = false;
    options_.bbsKeys = true;
    UseCharacters();
    escapeDeadline_ = 0;
    StartScreen();
  }

  // The key decoder and the painter for the characters and keys options_ chose.
  void UseCharacters() {
    keys_ = std::make_unique<TerminalKeys>(options_.utf8, options_.bbsKeys, options_.keysTerm);
    painter_.SetStyle({options_.utf8, options_.trueColour});
  }

  void FeedKeys() {
    uint64_t now = Now();
    // An Escape held as the possible start of a reply is a key once nothing followed.
    if (heldSince_ && now >= heldSince_ + EscapeWait()) {
      std::string keys;
      replyFilter_.Release(&keys);
      keys_->Push(reinterpret_cast<const uint8_t*>(keys.data()), keys.size());
      heldSince_ = 0;
    }
    decoded_.clear();
    keys_->Decode(&decoded_, escapeDeadline_ != 0 && now >= escapeDeadline_);
    if (!keys_->Waiting()) escapeDeadline_ = 0;
    else if (escapeDeadline_ == 0)
      escapeDeadline_ = now + EscapeWait();
    if (!decoded_.empty()) limits_.KeyTyped(now);
    for (const TerminalKey& k : decoded_) {
      if (k.isBreak) {
        // The BIOS empties its buffer on Break; what waited behind it goes too.
        queue_.clear();
        KeyboardBreak();
      } else {
        queue_.push_back(k.stroke);
      }
    }
    while (!queue_.empty() && KeyboardCount() < kKeyBufferSlots - 1) {
      if (!KeyboardPut(queue_.front())) break;
      queue_.pop_front();
    }
  }

  uint64_t EscapeWait() const {
    return timing::TicksFromMicroseconds(static_cast<uint64_t>(keys_->WaitMilliseconds()) * 1000);
  }

  bool AwaitingAcknowledgement() const { return acknowledges_ && replyFilter_.answers() < asked_; }

  uint64_t NextWake(uint64_t now) const {
    uint64_t wake = std::min(pacer_.NextWake(Vga, now), limits_.NextDeadline());
    if (heldSince_) wake = std::min(wake, heldSince_ + EscapeWait());
    if (AwaitingAcknowledgement()) wake = std::min(wake, askedAt_ + AcknowledgementTimeout());
    if (escapeDeadline_) wake = std::min(wake, escapeDeadline_);
    if (searchDue_ && shown_ == Shown::Blocks) wake = std::min(wake, lastSearch_ + kTextSearchInterval);
    if (noteRow_ >= 0) wake = std::min(wake, noteSince_ + kShortNoteTime);
    if (incomplete_ && !behind_) wake = now;
    // Waiting for the kernel to pass the last frame on: looked at again shortly.
    if (behind_ && output_.Empty()) wake = std::min(wake, now + timing::TicksFromMicroseconds(10'000));
    return wake;
  }

  // Sleeps until `deadline`, input, room on the link or a signal, whichever comes first.
  void Sleep(uint64_t deadline) {
    uint64_t now = Now();
    if (deadline <= now) return;
    pollfd fds[3];
    nfds_t n = 0;
    if (Reading()) fds[n++] = {link_.inputFd, POLLIN, 0};
    if (!output_.Empty()) fds[n++] = {link_.outputFd, POLLOUT, 0};
    if (terminal_session::WakeFd() >= 0) fds[n++] = {terminal_session::WakeFd(), POLLIN, 0};
    timespec limit{};
    timespec* timeout = nullptr;
    if (deadline != UINT64_MAX) {
      uint64_t ns = timing::NanosecondsFromTicks(deadline - now);
      limit.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      limit.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      timeout = &limit;
    }
    ::ppoll(fds, n, timeout, nullptr);
    terminal_session::DrainWake();
  }

  // How long a frame's acknowledgement is waited for before the terminal is taken to
  // have stopped answering: a second, and the time the frame takes at 300 bytes a second.
  uint64_t AcknowledgementTimeout() const {
    return timing::TicksFromMicroseconds(1'000'000 + askedBytes_ * 1'000'000 / 300);
  }

  // Whether the link still carries the last frame: our own queue, the kernel's (where it
  // can be told: a socket, a serial line), or, where the terminal answers the device
  // attributes, no answer yet to the question sent after the frame, which it answers
  // only once it has read the frame (so no buffer on the way, however large, holds
  // more than one frame). Meanwhile the rate the link takes bytes at is measured, for
  // the size of the next frames.
  bool LinkBusy(uint64_t now) {
    bool waiting = !output_.Empty() || output_.KernelQueued() > kKernelQueueLimit;
    if (!waiting && AwaitingAcknowledgement()) {
      waiting = true;
      if (now >= askedAt_ + AcknowledgementTimeout()) {
        // No answer: the terminal no longer answers; frames go by the queues alone.
        acknowledges_ = false;
        waiting = false;
      }
    }
    if (waiting) {
      if (!behind_) {
        behind_ = true;
        behindSince_ = now;
        behindDelivered_ = output_.Delivered();
      }
      return true;
    }
    if (behind_) {
      behind_ = false;
      // What the link took while the frame was on its way: the frame's own bytes when it
      // was acknowledged, else what the kernel passed on.
      uint64_t since = acknowledges_ ? askedAt_ : behindSince_;
      double seconds = static_cast<double>(timing::MicrosecondsFromTicks(now - since)) / 1e6;
      double bytes = acknowledges_ ? static_cast<double>(askedBytes_)
                                   : static_cast<double>(output_.Delivered() - behindDelivered_);
      double rate = seconds > 0 ? bytes / seconds : 0;
      // A link that keeps up (an answer within a few display frames) gets bigger frames.
      if (seconds < 0.05) budget_ = std::min(budget_ * 2, kMaxBudget);
      else budget_ = std::max<size_t>(256, static_cast<size_t>(rate / 5));
    } else {
      budget_ = std::min(budget_ * 2, kMaxBudget);
    }
    return false;
  }

  void Present(uint64_t now) {
    // The last frame is still on its way: this one is not made now, and when the link
    // has room the newest screen is drawn instead.
    if (tooSmall_ || LinkBusy(now)) return;
    FramePacer::Step step = pacer_.Check(Vga, now);
    bool searchNow = searchDue_ && shown_ == Shown::Blocks && now >= lastSearch_ + kTextSearchInterval;
    bool noteGone = noteRow_ >= 0 && now >= noteSince_ + kShortNoteTime;
    if (step == FramePacer::Step::Nothing && !incomplete_ && !searchNow && !noteGone) return;
    Draw(now, budget_);
    pacer_.Presented(Vga, now);
    if (!output_.Flush()) Lost();
  }

  void Draw(uint64_t now, size_t budget, bool final = false) {
    std::string frame;
    Shown want = Vga.mode != VideoMode::Graphics320x200 ? Shown::Text
                 : options_.graphics == GraphicsTier::Blocks || options_.graphics == GraphicsTier::Blocks16 ||
                           options_.graphics == GraphicsTier::Text
                     ? Shown::Blocks
                     : Shown::Pixels;
    if (want != Shown::Blocks) searchDue_ = glyphsSearched_ = false;
    if (want != shown_) {
      // Text, blocks and pictures cover different parts of the terminal: each starts
      // from a clear screen.
      if (shown_ == Shown::Pixels && options_.graphics == GraphicsTier::Kitty) AppendKittyRemoval(&frame);
      frame += "\x1b[0m\x1b[H\x1b[2J";
      painter_.Forget();
      painterTop_ = -1;
      if (want == Shown::Blocks && options_.graphics == GraphicsTier::Text) {
        // The words alone: the screen erased in black once, and only they are sent.
        frame += "\x1b[40m\x1b[2J\x1b[0m";
        painter_.AssumeBlank(columns_, rows_);
      }
      if (want == Shown::Pixels) {
        frame += "\x1b[?25l";
        painter_.HandOver();
      }
      shown_ = want;
    }
    switch (want) {
      case Shown::Text: DrawText(now, budget, final, &frame); break;
      case Shown::Blocks: DrawBlocks(now, budget, &frame); break;
      default:
        frame += "\x1b[H";
        if (options_.graphics == GraphicsTier::Sixel) {
          PictureSize size = FitPicture(cell_, columns_, rows_);
          AppendSixelPicture(Vga, size.width, size.height, &frame);
        } else {
          AppendKittyPicture(Vga, std::min(columns_, kScreenColumns), std::min(rows_, kScreenRows), &frame);
        }
        incomplete_ = false;
        break;
    }
    // A small frame (a typed character, a field's dots) goes without the question: it
    // cannot hold a key's answer back, and it keeps typing cheap on the link.
    if (acknowledges_ && frame.size() >= kUnaskedFrameBytes) {
      frame += "\x1b[c";
      ++asked_;
      askedAt_ = now;
      askedBytes_ = frame.size();
    }
    output_.Add(frame);
    ++frames_;
  }

  void DrawText(uint64_t now, size_t budget, bool final, std::string* frame) {
    uint32_t colours[16];
    TextColours(Vga, colours);
    cells_.resize(kScreenColumns * kScreenRows);
    for (uint32_t i = 0; i < kScreenColumns * kScreenRows; ++i) {
      uint8_t attr = Vga.text[i * 2 + 1];
      TermCell& c = cells_[i];
      c.ch = Vga.text[i * 2];
      c.fg = colours[attr & 15];
      c.bg = colours[(attr >> 4) & 7];
      c.blink = (attr & 0x80) != 0;
    }
    bool cursorOn = !Vga.cursorDisabled && Vga.cursorOffset < kScreenColumns * kScreenRows &&
                    Vga.cursorStartLine <= Vga.cursorEndLine;
    int column = Vga.cursorOffset % kScreenColumns, row = Vga.cursorOffset / kScreenColumns;
    if (fit_ != ScreenFit::ShortByOne) {
      incomplete_ = !painter_.Paint(cells_.data(), kScreenColumns, kScreenRows, column, row, cursorOn, budget, frame);
      return;
    }
    // 24 rows: the window over the 25 moves to keep the cursor in view; the terminal
    // scrolls by the row instead of being drawn anew.
    int top = ChooseTopRow(top_, Vga.text, cursorOn ? row : -1);
    if (top != top_ && painterTop_ >= 0) painter_.ScrollOne(top > top_, frame);
    top_ = top;
    painterTop_ = top;
    cells_.erase(cells_.begin(), cells_.begin() + top_ * kScreenColumns);
    cells_.resize(kScreenColumns * (kScreenRows - 1));
    ShowShortNote(now, final);
    incomplete_ = !painter_.Paint(cells_.data(), kScreenColumns, kScreenRows - 1, column, row - top_, cursorOn, budget,
                                  frame);
  }

  // The note that a row is hidden goes on the first empty row in view, once, for a few
  // seconds; it hides nothing of the program's.
  void ShowShortNote(uint64_t now, bool final) {
    noteRow_ = -1;
    if (final || (noteStarted_ && now >= noteSince_ + kShortNoteTime)) return;
    for (int r = 0; r < kScreenRows - 1 && noteRow_ < 0; ++r)
      if (RowIsEmpty(Vga.text, r + top_)) noteRow_ = r;
    if (noteRow_ < 0) return;
    if (!noteStarted_) {
      noteStarted_ = true;
      noteSince_ = now;
    }
    const std::string note = ShortScreenNote(name_);
    for (size_t i = 0; i < note.size() && i < static_cast<size_t>(kScreenColumns - 1); ++i) {
      TermCell& c = cells_[static_cast<size_t>(noteRow_ * kScreenColumns) + i];
      c.ch = static_cast<uint8_t>(note[i]);
      c.fg = 0xAAAAAA;
      c.bg = 0;
      c.blink = false;
    }
  }

  void DrawBlocks(uint64_t now, size_t budget, std::string* frame) {
    const bool wordsOnly = options_.graphics == GraphicsTier::Text;
    bool sixteen = options_.graphics == GraphicsTier::Blocks16 || (wordsOnly && !options_.trueColour);
    if (wordsOnly) cells_.assign(static_cast<size_t>(columns_ * rows_), TermCell{});
    else BlockCells(Vga, columns_, rows_, sixteen, &cells_);
    // Looking for text costs more than a frame's blocks: it is done anew a few times a
    // second, and in between the glyphs found are checked. What a search found holds
    // for as long as the pixels stay as they were (a fade changes only the palette).
    const bool pixelsAsSearched = glyphsSearched_ && !pacer_.MemoryChanged(Vga);
    if (pixelsAsSearched) {
      // glyphs_ holds as found
    } else if (now >= lastSearch_ + kTextSearchInterval || lastSearch_ == 0) {
      FindRomText(Vga.graphics, &glyphs_);
      lastSearch_ = now;
      searchDue_ = false;
      glyphsSearched_ = true;
    } else {
      KeepRomText(Vga.graphics, &glyphs_);
      searchDue_ = true;
      glyphsSearched_ = false;
    }
    OverlayText(Vga, glyphs_, columns_, rows_, sixteen, &cells_);
    if (wordsOnly) WordsOnBlack(&cells_);
    incomplete_ = !painter_.Paint(cells_.data(), columns_, rows_, -1, -1, false, budget, frame);
  }

  void PrintStatistics() {
    std::fprintf(stderr,
                 "%s: %llu frames drawn, %.1f a second on average, at most %zu in one second; %llu bytes sent, at "
                 "most %zu waiting; %s, %s, graphics %s\n",
                 name_.c_str(), static_cast<unsigned long long>(frames_), pacer_.AverageRate(),
                 pacer_.PeakPerSecond(), static_cast<unsigned long long>(output_.BytesSent()), output_.PeakWaiting(),
                 options_.utf8 ? "UTF-8" : "code page 437", options_.trueColour ? "24-bit colour" : "16 colours",
                 GraphicsTierName(options_.graphics));
  }

  std::string name_;
  TerminalLink link_;
  TerminalOptions options_;
  TerminalReplies replies_;
  ReplyFilter replyFilter_;
  std::unique_ptr<TerminalKeys> keys_;
  std::vector<TerminalKey> decoded_;
  std::deque<KeyStroke> queue_;
  LinkOutput output_;
  CellPainter painter_;
  FramePacer pacer_;
  SessionLimits limits_;
  std::vector<TermCell> cells_;
  std::vector<FoundGlyph> glyphs_;
  uint64_t lastSearch_ = 0;
  bool searchDue_ = false;
  // glyphs_ is what a search found in the pixels of the last frame presented.
  bool glyphsSearched_ = false;
  uint64_t escapeDeadline_ = 0;
  int columns_ = kScreenColumns, rows_ = kScreenRows;
  Shown shown_ = Shown::Nothing;
  bool started_ = false;
  bool tooSmall_ = false;
  ScreenFit fit_ = ScreenFit::Whole;
  CellPixels cell_;  // the terminal's cell in pixels, for the sixel picture's size
  int top_ = 0;          // on a 24-row terminal, the first of the 25 rows in view
  int painterTop_ = -1;  // the same as the painter's copy has it; -1: unknown
  int noteRow_ = -1;     // the row the short screen's note is on; -1: none
  bool noteStarted_ = false;
  uint64_t noteSince_ = 0;
  bool incomplete_ = false;
  size_t budget_ = kFirstBudget / 2;  // doubled before the first frame
  bool acknowledges_ = false;  // the terminal answers the device attributes
  bool setByLateAnswer_ = false;  // the characters still hang on the start's answer
  uint64_t asked_ = 0;         // answers asked for so far (the first one included)
  uint64_t askedAt_ = 0;
  size_t askedBytes_ = 0;
  uint64_t heldSince_ = 0;     // since when the reply filter holds a lone Escape
  bool behind_ = false;
  uint64_t behindSince_ = 0;
  uint64_t behindDelivered_ = 0;
  bool speakerOn_ = false;
  bool lost_ = false;
  size_t repliesWaiting_ = 0;  // protocol answers queued since the output was last empty
  bool flooded_ = false;       // more than that: the link is taken as lost
  int endSignal_ = 0;
  bool stats_ = false;
  uint64_t frames_ = 0;
};

}  // namespace

bool TerminalAvailable() { return isatty(0) && isatty(1); }

std::unique_ptr<Host> CreateTerminalHostOnLink(const char* programName, const TerminalLink& link, std::string* error) {
  auto host = std::make_unique<TerminalHost>(programName, link);
  if (!host->Open(error)) return nullptr;
  return host;
}

std::unique_ptr<Host> CreateTerminalHost(const char* programName, std::string* error) {
  TerminalLink link;
  link.tty = isatty(0) != 0;
  link.sizeFromTty = isatty(1) != 0;
  return CreateTerminalHostOnLink(programName, link, error);
}
