#include "pc_speaker.h"

#include "host.h"
#include "io_bus.h"

namespace {

// Timer channel 2 as its control word left it.
uint8_t accessMode = 0;   // 1 low byte only, 2 high byte only, 3 low then high
uint8_t countMode = 0;    // 0-5
bool highByteNext = false;
uint8_t lowByte = 0;
uint16_t count = 0;
bool countLoaded = false;  // a control word stops the channel until its count is written

uint8_t portB = 0;  // port 0x61, bits 0-3 as written

// What the speaker played when the last change was noted.
bool lastOn = false;
uint16_t lastDivisor = 0;

SpeakerChange ring[kSpeakerChangeSlots];
int ringHead = 0;  // oldest
int ringCount = 0;

// A square wave comes out only with both bits of port 0x61 set and the channel counting
// in mode 3 (7 is the same mode). The other modes give single pulses or a needle-thin
// rate signal, not modelled as sound.
bool Sounding() { return (portB & 0x03) == 0x03 && countLoaded && (countMode == 3 || countMode == 7); }

void NoteChange() {
  bool on = Sounding();
  uint16_t divisor = on ? count : 0;
  if (on == lastOn && divisor == lastDivisor) return;
  lastOn = on;
  lastDivisor = divisor;
  if (ringCount == kSpeakerChangeSlots) {
    ringHead = (ringHead + 1) % kSpeakerChangeSlots;
    --ringCount;
  }
  ring[(ringHead + ringCount) % kSpeakerChangeSlots] = {ActiveHost ? HostNow() : 0, on, divisor};
  ++ringCount;
}

// The count and the control word do not read back (reading counts is not modelled).
uint8_t ReadNothing(uint16_t) { return 0xFF; }

// 0x43: the control word. Channel 2's (bits 7-6 = 2) with an access mode sets it up;
// a counter latch (access 0), other channels and the read-back command are not modelled.
void WriteControl(uint16_t, uint8_t value) {
  if ((value >> 6) != 2) return;
  uint8_t access = (value >> 4) & 0x03;
  if (access == 0) return;
  accessMode = access;
  countMode = (value >> 1) & 0x07;
  highByteNext = access == 2;
  countLoaded = false;
  NoteChange();
}

// 0x42: channel 2's count, a byte at a time as the access mode says.
void WriteCount(uint16_t, uint8_t value) {
  if (accessMode == 0) return;  // never set up
  if (accessMode == 3 && !highByteNext) {
    lowByte = value;
    highByteNext = true;
    return;
  }
  if (accessMode == 1) count = value;
  else if (accessMode == 2) count = static_cast<uint16_t>(value << 8);
  else {
    count = static_cast<uint16_t>(value << 8 | lowByte);
    highByteNext = false;
  }
  countLoaded = true;
  NoteChange();
}

// 0x61: bits 0-3 read back as written; the refresh toggle and the timer's output
// (bits 4 and 5) are not modelled and read 0.
uint8_t ReadPortB(uint16_t) { return portB; }
void WritePortB(uint16_t, uint8_t value) {
  portB = value & 0x0F;
  NoteChange();
}

}  // namespace

uint8_t SpeakerPortIn(uint16_t port) { return port == 0x61 ? ReadPortB(port) : ReadNothing(port); }

void SpeakerPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x42: WriteCount(port, value); break;
    case 0x43: WriteControl(port, value); break;
    case 0x61: WritePortB(port, value); break;
    default: break;
  }
}

bool SpeakerTakeChange(SpeakerChange* change) {
  if (ringCount == 0) return false;
  *change = ring[ringHead];
  ringHead = (ringHead + 1) % kSpeakerChangeSlots;
  --ringCount;
  return true;
}

bool SpeakerOn(uint16_t* divisor) {
  if (divisor) *divisor = lastDivisor;
  return lastOn;
}

void SpeakerReset() {
  accessMode = countMode = 0;
  highByteNext = false;
  lowByte = 0;
  count = 0;
  countLoaded = false;
  portB = 0;
  lastOn = false;
  lastDivisor = 0;
  ringHead = ringCount = 0;
  IoBusClaim(PortOwner::Speaker);
}
