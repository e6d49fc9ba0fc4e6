#include "test_host.h"

#include "dos_console.h"
#include "dos_runtime.h"
#include "machine.h"

void TestHost::WaitForInput() { ExitProgram(124); }

MachineFixture::MachineFixture() {
  ActiveHost = &host;
  ResetMachine();
  ConsoleInit();
}

MachineFixture::~MachineFixture() { ActiveHost = nullptr; }
