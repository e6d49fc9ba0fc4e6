// What the page calls. Strings come through one shared buffer (the page writes them as
// NUL-terminated UTF-8), so that the calls a page makes while the program sleeps need
// nothing from the program's stack.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>

#include "bios_keyboard.h"
#include "run_on_host.h"
#include "web_host.h"
#include "web_programs.h"

namespace {

std::unique_ptr<WebHost> host;
char buffer[1024];
int pictureWidth = 0;
int pictureHeight = 0;

// The second of two strings in the buffer ("first\0second\0").
const char* Second() { return buffer + std::strlen(buffer) + 1; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* MorvaWebBuffer() { return buffer; }
EMSCRIPTEN_KEEPALIVE int MorvaWebBufferSize() { return sizeof buffer; }

// Runs a program: the buffer holds its name and its command line. Returns its exit
// status once it has ended (the page awaits it), -1 for a name not in the list.
EMSCRIPTEN_KEEPALIVE int MorvaWebRun() {
  static char name[64];
  static char arguments[128];
  std::strncpy(name, buffer, sizeof name - 1);
  std::strncpy(arguments, Second(), sizeof arguments - 1);
  const WebProgram* program = nullptr;
  for (size_t i = 0; i < kWebProgramCount; ++i)
    if (std::strcmp(kWebPrograms[i].name, name) == 0) program = &kWebPrograms[i];
  if (!program) return -1;
  host = std::make_unique<WebHost>();
  char* argv[] = {name, arguments, nullptr};
  return RunProgramOnHost(host.get(), arguments[0] ? 2 : 1, argv, program->entry, program->reset);
}

// The buffer holds the key's code and the character it types.
EMSCRIPTEN_KEEPALIVE int MorvaWebKeyDown(uint32_t modifiers, uint32_t label, int repeat, int textElsewhere) {
  return host && host->KeyDown(buffer, Second(), modifiers, label, repeat != 0, textElsewhere != 0) ? 1 : 0;
}

// The buffer holds the key's code.
EMSCRIPTEN_KEEPALIVE void MorvaWebKeyUp() {
  if (host) host->KeyUp(buffer);
}

// The buffer holds the text.
EMSCRIPTEN_KEEPALIVE void MorvaWebText() {
  if (host) host->Text(buffer);
}

EMSCRIPTEN_KEEPALIVE void MorvaWebBreak() {
  if (host) host->Break();
}

// The buffer holds the text. Returns how many keystrokes will be typed.
EMSCRIPTEN_KEEPALIVE int MorvaWebPaste() { return host ? static_cast<int>(host->Paste(buffer)) : 0; }

// Keystrokes the program has not read yet: in the BIOS buffer and queued for it.
EMSCRIPTEN_KEEPALIVE int MorvaWebKeysWaiting() {
  return KeyboardCount() + (host ? static_cast<int>(host->KeysQueued()) : 0);
}

EMSCRIPTEN_KEEPALIVE void MorvaWebLoseFocus() {
  if (host) host->LoseFocus();
}

// The new picture's RGBA bytes, or 0 when it did not change; its size follows.
EMSCRIPTEN_KEEPALIVE const uint8_t* MorvaWebPresent() {
  return host ? host->Present(&pictureWidth, &pictureHeight) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int MorvaWebPictureWidth() { return pictureWidth; }
EMSCRIPTEN_KEEPALIVE int MorvaWebPictureHeight() { return pictureHeight; }

}  // extern "C"
