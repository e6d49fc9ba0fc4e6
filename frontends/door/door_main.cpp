// morvadoor: one of the programs as a BBS door, in this process, with the terminal
// frontend on the caller's connection (door_options.h for the command line,
// door_status.h for the exit statuses).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board_ad.h"
#include "cap_options.h"
#include "caller_mode.h"
#include "command_help.h"
#include "door_help.h"
#include "door_link.h"
#include "door_options.h"
#include "door_status.h"
#include "dos_files.h"
#include "dos_inbox.h"
#include "drop_file.h"
#include "entry.h"
#include "run_on_host.h"
#include "terminal_host.h"

namespace {

// What the machine's reset (which leaves door mode) is followed by: the program's own
// reset, then the inbox again.
void (*programReset)() = nullptr;
DoorIdentity caller{};
InboxCaps caps{};

void ResetIntoInbox() {
  programReset();
  if (int error = DosEnterInbox(".", caller, caps)) {
    // It was the inbox a moment ago (removed meanwhile): no program runs outside it.
    std::fprintf(stderr, "morvadoor: the inbox is gone: %s\n", std::strerror(error));
    std::exit(kDoorInboxStatus);
  }
}

int UsageError(const std::string& error) {
  std::fprintf(stderr, "morvadoor: %s (%s)\n", error.c_str(), kDoorUsage);
  return kDoorUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a caller who is gone fails with EPIPE and ends the session as a lost link.
  signal(SIGPIPE, SIG_IGN);
  if (int answered; AnswerHelpOrVersion(argc, argv, "morvadoor", DoorHelp().c_str(), &answered)) return answered;

  DoorOptions options;
  std::string error;
  if (!ParseDoorOptions(argc, argv, &options, &error)) return UsageError(error);
  if (options.help) {
    std::fputs(DoorHelp().c_str(), stdout);
    return 0;
  }

  DropFile drop;
  const bool fromBbs = options.caller == DoorCaller::DropFile;
  if (fromBbs) {
    if (!ReadDropFile(options.dropFile, &drop, &error)) {
      std::fprintf(stderr, "morvadoor: %s\n", error.c_str());
      return kDoorDropFileStatus;
    }
    caller = IdentityFromDropFile(drop);
    caller.namesUtf8 = options.utf8;
  }

  // The program's relative names land in the inbox; it must take saves before the
  // caller sees anything.
  if (::chdir(options.inbox.c_str()) != 0) {
    std::fprintf(stderr, "morvadoor: inbox %s: %s\n", options.inbox.c_str(), std::strerror(errno));
    return kDoorInboxStatus;
  }
  DoorConnection connection;
  if (!fromBbs) {
    if (int status = StartCaller(options, &connection, &caller); status >= 0) return status;
  }
  caps = CapsFromOptions(options);
  if (int inboxError = DosEnterInbox(".", caller, caps)) {
    std::fprintf(stderr, "morvadoor: inbox %s: %s\n", options.inbox.c_str(), std::strerror(inboxError));
    return kDoorInboxStatus;
  }

  int64_t timeMilliseconds = options.minutesMilliseconds;
  if (fromBbs) {
    connection.Choose(drop, options.utf8);
    KeepStandardErrorFromCaller(connection.link().outputFd);
    if (drop.secondsLeft == 0) {
      // The BBS gives the caller no time today.
      connection.SayLine(DoorGoodbye(kDoorTimeUpStatus, options.idleMilliseconds), false);
      return kDoorTimeUpStatus;
    }
    timeMilliseconds = static_cast<int64_t>(drop.secondsLeft) * 1000;
  }
  if (!connection.Open()) return kDoorLinkLostStatus;

  TerminalLink& link = connection.link();
  link.timeLimit = {timeMilliseconds, kDoorTimeUpStatus};
  link.idleLimit = {options.idleMilliseconds, kDoorIdleStatus};
  // A hang-up is the caller gone: told by the status, not by the signal.
  link.raiseEndSignal = false;
  // A slow caller gets the text tier (terminal_options.h), unless the sysop says otherwise;
  // without a drop file the rate is the rlogin opening's, if any (caller_mode.cpp).
  if (fromBbs) link.bitsPerSecond = drop.bitsPerSecond;
  link.graphics = options.graphics;
  link.lostStatus = kDoorLinkLostStatus;

  void (*entry)() = nullptr;
  if (options.program == DoorProgram::Applicant) {
    entry = ApplicantMain;
    programReset = ResetApplicant;
  } else {
    entry = BoardAdMain;
    programReset = ResetBoardAd;
  }

  int status = 0;
  {
    std::unique_ptr<Host> host = CreateTerminalHostOnLink(options.programName.c_str(), link, &error);
    if (!host) {
      std::fprintf(stderr, "morvadoor: %s\n", error.c_str());
      return kDoorNoTerminalStatus;
    }
    std::vector<char*> args;
    args.push_back(const_cast<char*>(options.programName.c_str()));
    for (std::string& a : options.programArgs) args.push_back(a.data());
    args.push_back(nullptr);
    status = RunProgramOnHost(host.get(), static_cast<int>(args.size()) - 1, args.data(), entry, ResetIntoInbox);
  }
  // A save the program left unfinished (a runtime error after a failed write) goes now,
  // its temporary file too; the refusal, if any, is still known.
  const InboxRefusal refusal = InboxRefused();
  DosFilesReset();
  // The terminal has its modes back: the goodbye is the last line the caller sees.
  if (status == kDoorIdleStatus || status == kDoorTimeUpStatus)
    connection.SayLine(DoorGoodbye(status, options.idleMilliseconds), true);
  // A save a cap refused: the program told its runtime error, the caller gets why.
  else if (refusal != InboxRefusal::None)
    connection.SayLine(RefusalLine(refusal), true);
  return status;
}
