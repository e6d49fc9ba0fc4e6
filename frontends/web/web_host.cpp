#include "web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "bios_keyboard.h"
#include "display_timing.h"
#include "pc_speaker.h"
#include "pc_keys.h"
#include "rgba_picture.h"
#include "vga.h"
#include "web_keys.h"

// The page's side (web_library.js).
extern "C" {
// Returns after `ms` milliseconds (none when negative), or sooner when `onInput` is set
// and a key comes; the browser runs in between.
void morva_web_sleep(double ms, int onInput);
void morva_web_bell();
}

namespace {

// A program that runs on without waiting still lets the page breathe this often.
constexpr double kLongestRunMs = 50;

}  // namespace

WebHost::WebHost()
    : startMs_(emscripten_get_now()),
      lastYieldMs_(startMs_),
      image_(std::make_unique<ScreenImage>()),
      rgba_(static_cast<size_t>(kMaxScreenWidth) * kMaxScreenHeight * 4) {}

uint64_t WebHost::Now() {
  double ms = emscripten_get_now() - startMs_;
  return timing::TicksFromNanoseconds(static_cast<uint64_t>(std::max(0.0, ms) * 1e6));
}

void WebHost::WaitUntil(uint64_t ticks) {
  for (;;) {
    TakeRepeats();
    if (Now() >= ticks) return;
    SleepUntil(std::min(ticks, typematic_.NextDue()), false);
  }
}

void WebHost::ServiceInput() {
  TakeRepeats();
  if (emscripten_get_now() - lastYieldMs_ > kLongestRunMs) SleepUntil(Now(), false);
}

void WebHost::WaitForInput() {
  for (;;) {
    TakeRepeats();
    if (KeyboardCount() > 0 || BreakPending()) return;
    SleepUntil(typematic_.NextDue(), true);
  }
}

// The place of the PC speaker's tone: the page plays it (Web Audio).
void WebHost::ListenToSpeaker() {
  SpeakerChange change;
  while (SpeakerTakeChange(&change)) {
    if (change.on && !speakerOn_) morva_web_bell();
    speakerOn_ = change.on;
  }
}

void WebHost::AtExit(int) {
  ListenToSpeaker();
  // The last screen stays; the page offers to start again.
  ended_ = true;
  typematic_.Stop();
}

void WebHost::SleepUntil(uint64_t wake, bool onInput) {
  double ms = -1;
  if (wake != UINT64_MAX) {
    uint64_t now = Now();
    ms = wake > now ? static_cast<double>(timing::NanosecondsFromTicks(wake - now)) / 1e6 : 0;
  }
  morva_web_sleep(ms, onInput ? 1 : 0);
  lastYieldMs_ = emscripten_get_now();
}

void WebHost::TakeRepeats() {
  ListenToSpeaker();
  repeats_.clear();
  typematic_.Due(Now(), &repeats_);
  PutStrokes(repeats_);
}

void WebHost::PutStrokes(const std::vector<KeyStroke>& strokes) {
  for (KeyStroke k : strokes) KeyboardPut(k);
}

bool WebHost::KeyDown(const char* code, const char* text, uint32_t modifiers, uint32_t label, bool repeat,
                      bool textElsewhere) {
  if (ended_) return false;
  PcKey key = PcKeyOfCode(code);
  KeyPress press = TranslatePcKey(key, PcModifiersOfWeb(modifiers), label);
  if (press.kind == KeyPress::Kind::None) {
    // Not the machine's (Shift alone, F11, a browser's shortcut): the browser keeps it. It
    // still ends the last key's repeat, as on the PC.
    typematic_.Stop();
    return false;
  }
  if (press.kind == KeyPress::Kind::Text && (textElsewhere || *text == '\0')) {
    // The text field (or an input method) brings the character.
    return false;
  }
  // Repeats come from our own typematic, at the PC's pace.
  if (repeat) return true;
  const int id = static_cast<int>(key);
  switch (press.kind) {
    case KeyPress::Kind::Stroke:
      KeyboardPut(press.stroke);
      typematic_.Press(id, {press.stroke}, Now());
      break;
    case KeyPress::Kind::Text: {
      std::vector<KeyStroke> strokes = TranslateText(text, press.textScan);
      PutStrokes(strokes);
      typematic_.Press(id, std::move(strokes), Now());
      break;
    }
    case KeyPress::Kind::Break:
      typematic_.Stop();
      KeyboardBreak();
      break;
    case KeyPress::Kind::None: break;
  }
  return true;
}

void WebHost::KeyUp(const char* code) { typematic_.Release(static_cast<int>(PcKeyOfCode(code))); }

void WebHost::Text(const char* utf8) {
  if (ended_) return;
  typematic_.Stop();
  PutStrokes(TranslateText(utf8, 0));
}

void WebHost::Break() {
  if (ended_) return;
  typematic_.Stop();
  KeyboardBreak();
}

void WebHost::LoseFocus() { typematic_.Stop(); }

const uint8_t* WebHost::Present(int* width, int* height) {
  uint64_t now = Now();
  uint64_t frame = timing::FrameNumber(now);
  if (shown_ && (frame == lastFrame_ || !tracker_.Changed(Vga, now))) return nullptr;
  tracker_.Remember(Vga, now);
  RenderScreen(Vga, now, image_.get());
  ScreenImageToRgba(*image_, rgba_.data());
  lastFrame_ = frame;
  shown_ = true;
  *width = image_->width;
  *height = image_->height;
  return rgba_.data();
}
