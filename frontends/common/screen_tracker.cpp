/*
 * Keeps a snapshot of everything that shapes the rendered picture and compares the live VGA state
 * with it. Remember copies the visible memory, DAC, text palette, cursor registers and, unless
 * phases are ignored, the cursor and blink phases. Changed checks those same fields and is true
 * until Remember has run. NextFlip gives the next moment the cursor or blinking could change the
 * picture by itself.
 */
#include "screen_tracker.h"

#include <cstring>

#include "display_timing.h"

namespace {

bool IsText(const VgaState& vga) { return vga.mode != VideoMode::Graphics320x200; }

// Text mode compares the whole text page, mode 13h only the visible part of graphics memory; the
// size comes back through `size`.
const uint8_t* VisibleMemory(const VgaState& vga, size_t* size) {
  if (IsText(vga)) {
    *size = kTextPageSize;
    return vga.text;
  }
  *size = kGraphicsVisibleSize;
  return vga.graphics;
}

// An offset past the last cell puts the cursor off screen, so it shows nowhere.
bool CursorShows(const VgaState& vga) { return !vga.cursorDisabled && vga.cursorOffset < kTextColumns * kTextRows; }

bool AnyBlinking(const VgaState& vga) {
  // Odd bytes are attributes; bit 7 marks a blinking character.
  for (uint32_t i = 1; i < kTextPageSize; i += 2)
    if (vga.text[i] & 0x80) return true;
  return false;
}

constexpr uint8_t kCursorOn = 1, kBlinkOn = 2;

}  // namespace

uint8_t ScreenTracker::Phases(const VgaState& vga, uint64_t now) {
  if (!IsText(vga)) return 0;
  uint8_t phases = 0;
  if (CursorShows(vga) && timing::CursorPhaseOn(now)) phases |= kCursorOn;
  // The blink phase counts only when some character blinks, so its flips change nothing on a
  // screen without one.
  if (timing::BlinkPhaseOn(now) && AnyBlinking(vga)) phases |= kBlinkOn;
  return phases;
}

bool ScreenTracker::MemoryChanged(const VgaState& vga) const {
  if (!valid_ || vga.mode != mode_) return true;
  size_t size;
  const uint8_t* memory = VisibleMemory(vga, &size);
  return size != memory_.size() || std::memcmp(memory, memory_.data(), size) != 0;
}

bool ScreenTracker::Changed(const VgaState& vga, uint64_t now) const {
  if (MemoryChanged(vga)) return true;
  if (std::memcmp(vga.dac, dac_, sizeof dac_) != 0) return true;
  if (IsText(vga)) {
    if (std::memcmp(vga.attributePalette, attributePalette_, sizeof attributePalette_) != 0 ||
        vga.colorSelect != colorSelect_ || vga.cursorOffset != cursorOffset_ ||
        vga.cursorStartLine != cursorStartLine_ || vga.cursorEndLine != cursorEndLine_ ||
        vga.cursorDisabled != cursorDisabled_)
      return true;
    // With IgnorePhases, Remember stores 0 and the phases are not compared.
    if (phasesShown_ && Phases(vga, now) != phases_) return true;
  }
  return false;
}

void ScreenTracker::Remember(const VgaState& vga, uint64_t now) {
  valid_ = true;
  mode_ = vga.mode;
  size_t size;
  const uint8_t* memory = VisibleMemory(vga, &size);
  memory_.assign(memory, memory + size);
  std::memcpy(dac_, vga.dac, sizeof dac_);
  std::memcpy(attributePalette_, vga.attributePalette, sizeof attributePalette_);
  colorSelect_ = vga.colorSelect;
  cursorOffset_ = vga.cursorOffset;
  cursorStartLine_ = vga.cursorStartLine;
  cursorEndLine_ = vga.cursorEndLine;
  cursorDisabled_ = vga.cursorDisabled;
  phases_ = phasesShown_ ? Phases(vga, now) : 0;
}

uint64_t ScreenTracker::NextFlip(const VgaState& vga, uint64_t now) {
  if (!IsText(vga) || (!CursorShows(vga) && !AnyBlinking(vga))) return UINT64_MAX;
  // The cursor flips every 8 frames and blinking characters every 16, so a flip of
  // either falls on a multiple of 8 frames.
  uint64_t frame = timing::FrameNumber(now);
  // Example: at frame 13, 13 / 8 + 1 = 2, so the next flip is at the start of frame 16.
  return (frame / 8 + 1) * 8 * timing::kTicksPerFrame;
}
