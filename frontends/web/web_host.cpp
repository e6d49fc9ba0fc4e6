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
// The PC speaker changed at machine time `atMs` (milliseconds from the run's start): a
// square wave of `hz` from then on, or silence.
void morva_web_speaker(int on, double hz, double atMs);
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

// The PC speaker's changes, with the machine's times: the page plays them (Web Audio).
void WebHost::ListenToSpeaker() {
  SpeakerChange change;
  while (SpeakerTakeChange(&change)) {
    const double atMs = static_cast<double>(timing::NanosecondsFromTicks(change.time)) / 1e6;
    morva_web_speaker(change.on ? 1 : 0, change.on ? SpeakerHz(change.divisor) : 0, atMs);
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
  Deliver();
}

void WebHost::Deliver() {
  // A lost key's beep is sounding (its wait brought us here): the keys behind it wait
  // for its end, as the keyboard interrupt does not run inside itself.
  if (delivering_) return;
  delivering_ = true;
  // One at a time from the front: a Break that comes during a beep clears the queue.
  while (!typed_.empty()) {
    TypedKey key = typed_.front();
    typed_.pop_front();
    if (key.isBreak) KeyboardBreak();
    else KeyboardPut(key.stroke);
  }
  repeats_.clear();
  typematic_.Due(Now(), &repeats_);
  for (KeyStroke k : repeats_) KeyboardPut(k);
  while (!pasted_.empty() && KeyboardCount() < kKeyBufferSlots - 1) {
    KeyboardPut(pasted_.front());
    pasted_.pop_front();
  }
  delivering_ = false;
}

void WebHost::Queue(KeyStroke stroke) {
  if (typed_.size() < kMaxTypedKeys) typed_.push_back({stroke, false});
}

void WebHost::PutStrokes(const std::vector<KeyStroke>& strokes) {
  for (KeyStroke k : strokes) Queue(k);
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
      Queue(press.stroke);
      typematic_.Press(id, {press.stroke}, Now());
      break;
    case KeyPress::Kind::Text: {
      std::vector<KeyStroke> strokes = TranslateText(text, press.textScan);
      PutStrokes(strokes);
      typematic_.Press(id, std::move(strokes), Now());
      break;
    }
    case KeyPress::Kind::Break:
      Break();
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
  // The BIOS empties its buffer on Break: what waited to go in goes too.
  typed_.clear();
  pasted_.clear();
  typed_.push_back({0, true});
}

size_t WebHost::Paste(const char* utf8) {
  if (ended_) return 0;
  typematic_.Stop();
  std::vector<KeyStroke> strokes = TranslatePaste(utf8);
  size_t taken = std::min(strokes.size(), kMaxPastedKeys - std::min(kMaxPastedKeys, pasted_.size()));
  pasted_.insert(pasted_.end(), strokes.begin(), strokes.begin() + static_cast<std::ptrdiff_t>(taken));
  return taken;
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
