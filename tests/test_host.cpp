/*
 * Makes the fixture's host active over a reset machine and console; waiting for input ends the run
 * with status 124.
 */
#include "test_host.h"

#include "dos_console.h"
#include "dos_runtime.h"
#include "font_text.h"
#include "machine.h"

const FontVariant ProgramFont = kMenuFont;

void TestHost::WaitForInput() { ExitProgram(124); }

MachineFixture::MachineFixture() {
  ActiveHost = &host;
  ResetMachine();
  ConsoleInit();
}

MachineFixture::~MachineFixture() { ActiveHost = nullptr; }
