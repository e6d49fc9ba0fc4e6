// The browser frontend: the emulated PC in a web page, in real time.
//
// The program runs on the page's one thread and keeps its blocking shape: where it
// waits (for a retrace, a frame slot or a key) the host sleeps through the page's
// script, which unwinds the program's stack to the browser and winds it back when the
// time is up or a key came (emscripten's Asyncify). While it sleeps, the page hands
// keys in (KeyDown, KeyUp, Text, Paste, Break) and, at each animation frame, takes the
// picture when it changed (Present).
//
// Nothing the page calls runs the machine: a browser event comes while the program is
// unwound, and machine code run then (the beep of a key that finds the BIOS buffer
// full waits, and a wait unwinds again) would corrupt the program's saved stack. So
// keys wait in a queue of the host's, and the program's own waits deliver them, as
// the keyboard interrupt would: a key that finds the buffer full is lost with the
// beep, and keys that come during that beep wait for its end.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host.h"
#include "screen_render.h"
#include "screen_tracker.h"
#include "typematic.h"

class WebHost final : public Host {
 public:
  WebHost();

  uint64_t Now() override;
  void WaitUntil(uint64_t ticks) override;
  void ServiceInput() override;
  void WaitForInput() override;
  void AtExit(int status) override;

  // A key went down. `code` is KeyboardEvent.code, `text` the character it types (its
  // KeyboardEvent.key when that is one character, else ""), `modifiers` the page's
  // bits (web_keys.h), `label` what the key types without Shift on the user's layout
  // (0 when not known). With `textElsewhere` the typed text comes through Text instead
  // (a text field has the focus). Returns whether the key is the machine's, so that
  // the page keeps the browser's own use of it.
  bool KeyDown(const char* code, const char* text, uint32_t modifiers, uint32_t label, bool repeat,
               bool textElsewhere);
  void KeyUp(const char* code);
  // Typed text (UTF-8) that came without a key of its own (a phone's keyboard, an
  // input method).
  void Text(const char* utf8);
  void Break();
  // Text to type as keys (a paste): each keystroke goes in when the BIOS buffer has
  // room, so none is lost. Returns how many keystrokes it was; beyond kMaxPastedKeys
  // waiting, the rest is dropped.
  size_t Paste(const char* utf8);
  // The page lost the keyboard: nothing repeats.
  void LoseFocus();

  // The picture as RGBA bytes when it changed since the last one (at most once a
  // frame of the emulated display); null when it did not.
  const uint8_t* Present(int* width, int* height);

  bool ended() const { return ended_; }
  // Keystrokes typed or pasted that the BIOS buffer has not taken yet.
  size_t KeysQueued() const { return typed_.size() + pasted_.size(); }

  // Keys typed faster than the program runs wait up to this many; later ones are lost
  // without a beep (a stuck key or a page that sends keys in a loop).
  static constexpr size_t kMaxTypedKeys = 128;
  static constexpr size_t kMaxPastedKeys = 4096;

 private:
  void TakeRepeats();
  // The queued keys into the BIOS buffer, inside the program's own run.
  void Deliver();
  void Queue(KeyStroke stroke);
  // The PC speaker's changes; the page plays them.
  void ListenToSpeaker();
  // Sleeps until machine time `wake` (UINT64_MAX: no deadline), or sooner when a key
  // comes and `onInput` is set.
  void SleepUntil(uint64_t wake, bool onInput);
  void PutStrokes(const std::vector<KeyStroke>& strokes);

  double startMs_;
  double lastYieldMs_;
  std::unique_ptr<ScreenImage> image_;
  std::vector<uint8_t> rgba_;
  ScreenTracker tracker_;
  Typematic typematic_;
  std::vector<KeyStroke> repeats_;
  struct TypedKey {
    KeyStroke stroke;
    bool isBreak;
  };
  std::deque<TypedKey> typed_;
  std::deque<KeyStroke> pasted_;
  bool delivering_ = false;
  uint64_t lastFrame_ = 0;
  bool shown_ = false;
  bool ended_ = false;
};
