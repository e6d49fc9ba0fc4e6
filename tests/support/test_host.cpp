/*
 * Runs the machine in tests: Start zeroes time, waits, hook and keys, makes this host active and
 * resets the machine, and MachineFixture then readies the console.
 */
#include "test_host.h"

#include "dos_console.h"
#include "dos_runtime.h"
#include "machine.h"
#include "vga.h"

void TestHost::WaitForInput() { ExitProgram(kKeysRanOut); }

void TestHost::Start() {
  now = 0;
  waits = 0;
  beforeWait = nullptr;
  keys.clear();
  ActiveHost = this;
  ResetMachine();
}

MachineFixture::MachineFixture() {
  host.Start();
  ConsoleInit();
}

MachineFixture::~MachineFixture() { ActiveHost = nullptr; }

void AdTestHost::ServiceInput() {
  // Only graphics-mode checks close frames, so text-mode checks neither count nor release keys.
  if (Vga.mode != VideoMode::Graphics320x200) return;
  ++frames;
  frameEndTime = now;
  if (onFrame) onFrame(frames);
  auto [first, last] = keysAfterFrame.equal_range(frames);
  for (auto it = first; it != last; ++it) KeyboardPut(it->second);
}
