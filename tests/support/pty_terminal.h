// A program run in a pseudo-terminal whose output a libvterm screen parses, as a user's
// terminal would: for the terminal frontend's end-to-end tests. Waiting is by content
// (until the screen shows what is asked, with a generous overall time-out), never by
// sleeping a fixed time.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

#include "terminal_screen.h"

class PtyTerminal : public TerminalScreen {
 public:
  // `answerQueries`: libvterm answers the terminal queries (the device attributes) as
  // a terminal does; off, nothing answers unless the test writes a reply.
  PtyTerminal(int columns, int rows, bool answerQueries = true);
  ~PtyTerminal() override;

  // Starts `binary args...` in `workdir` with the environment's variables plus `env`
  // (MORVA_VIDEO=terminal and TERM are set by default). False when it cannot start.
  bool Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
             const std::map<std::string, std::string>& env = {});
  // The pty's termios now.
  termios Modes() const;
  // "" when the pty's modes are back as they were before the program started; else which
  // flags differ.
  std::string ModesChangedSinceStart() const;

  // Keep a copy of the terminal's program side here, as a BBS keeps the line a stdio
  // door runs on (call before Start): its file status flags can then be looked at
  // (terminalFlags), and must be as they were. Reap with WaitExitWithoutReading then.
  void KeepTerminal() { keepTerminal_ = true; }
  // F_GETFL of the program side now, or as it was when the program was reaped.
  int terminalFlags() const;
  // As they were before the program started.
  int terminalFlagsAtStart() const { return slaveFlagsAtStart_; }
  // Reaps the program without reading its output (a user who stopped reading): its exit
  // status as WaitExit gives it, -1 when it has not ended within `timeoutMs`.
  int WaitExitWithoutReading(int timeoutMs);

  void Send(const std::string& bytes);
  // Reads to the end of the output and reaps the program: its exit status, or 128 +
  // the signal that ended it. -1 on the time-out.
  int WaitExit(int timeoutMs = 90000);
  // From now on libvterm answers the queries.
  void AnswerQueries();
  // Closes the master side (the terminal goes away).
  void Hangup();
  // The terminal takes a new size (the program is sent SIGWINCH).
  void Resize(int columns, int rows);
  pid_t pid() const { return pid_; }

  // Reads what is there (waiting up to `timeoutMs`); false when the output has ended.
  bool Pump(int timeoutMs) override;
  // A slow terminal: each read takes at most `bytes` (0: no limit), and after a read the
  // terminal waits `pauseMs` before the next.
  void Throttle(size_t bytes, int pauseMs) {
    readLimit_ = bytes;
    pauseMs_ = pauseMs;
  }

 private:
  int master_ = -1;
  bool keepTerminal_ = false;
  int slave_ = -1;  // the kept copy of the program side
  int slaveFlagsAtExit_ = -1;
  int slaveFlagsAtStart_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  size_t readLimit_ = 0;
  int pauseMs_ = 0;
  termios initialModes_{};
};
