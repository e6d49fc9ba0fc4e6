// The host frontend under the emulated machine: it owns the machine clock, brings keys
// into the keyboard buffer, shows the screen, and lets time pass while the program
// waits. It hears the PC speaker by taking its changes (pc_speaker.h) at its calls. One frontend is active per run (headless for scripts and tests, or a window).
#pragma once
#include <cstdint>

class Host {
 public:
  virtual ~Host() = default;
  // Machine time in dot-clock ticks since power-on.
  virtual uint64_t Now() = 0;
  // Lets machine time pass until `ticks` (sleeping, or advancing emulated time).
  virtual void WaitUntil(uint64_t ticks) = 0;
  // Called on every keyboard read or check, before the buffer is looked at: the host
  // may put keys into the buffer.
  virtual void ServiceInput() = 0;
  // A blocking keyboard read found the buffer empty: let time pass until a key may have
  // arrived. Ends the program when no key can ever come.
  virtual void WaitForInput() = 0;
  // The program runs free (no pacing): a host with an emulated clock lets it follow the
  // time the host spent.
  virtual void FreeRun() {}
  // Whether DOS's standard output is the console: true for a host that draws on the
  // process's own standard output, where the bytes must not arrive raw.
  virtual bool StandardOutputIsConsole() const { return false; }
  // The program is ending with this status, after its last output.
  virtual void AtExit(int status) = 0;
  // The status the run ends with, after AtExit: a host whose last work failed (a capture
  // the program's end was to write) may make a clean end a failed one.
  virtual int FinalStatus(int status) { return status; }
};

// The active host; set by RunProgram before the program starts.
extern Host* ActiveHost;

uint64_t HostNow();
void HostWaitUntil(uint64_t ticks);
