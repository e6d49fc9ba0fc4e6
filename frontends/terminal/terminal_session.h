// The terminal's modes while a program runs, and their restoring on every way out: a
// normal end, a runtime error, Ctrl+Break, SIGTERM and SIGHUP (which end the program
// through the host), a lost terminal, and a crash signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), after which the signal is raised again with its default action.
// Restoring means: colours reset, the cursor shown (sent within a deadline: a far end
// that stopped reading does not hold the way out), the tty's modes as they were, and
// what the program wrote to standard error meanwhile (held while the screen is drawn on
// the same terminal) written out after. The descriptors' flags are never changed (they
// are shared with whoever started the program), so a killed process leaves them too.
#pragma once
#include <string>

#include "terminal_link.h"

namespace terminal_session {

// Sets raw mode (when the link is a tty), the signal handlers and the exit handler. False with a message when the tty's modes cannot be read or set.
bool Begin(const TerminalLink& link, std::string* error);
// Restores everything; idempotent. Safe to call from a signal handler.
void Restore();

// Filled in by the signal handlers; read and cleared by the host.
// The signal that asks the program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
int EndSignal();
// Whether SIGWINCH came since the last call.
bool TakeResize();
// A descriptor that becomes readable when a signal came, for the host's poll.
int WakeFd();
// Empties the wake descriptor.
void DrainWake();

}  // namespace terminal_session
