// The CPU's I/O port space. Each hardware block is wired to a fixed set of ports, which
// it names in its own port header, and answers them from the moment it claims them at
// its reset. IN and OUT go to the block wired to the port through a switch; for a
// constant port the compiler decodes it at compile time, and what is left is one check
// of the block's claim and the block's own inline port code. A palette fade is some
// 150,000 DAC accesses, and a sequence of them (an index, then three components) folds
// down to a few stores. A port no claimed block answers reads 0xFF (nothing drives the
// bus) and ignores writes.
#pragma once
#include <cstdint>

#include "pc_speaker.h"
#include "vga_ports.h"

// The blocks on the bus. A new block adds itself here and in PortDecoder, claims its
// ports at its reset, and gets a case in PortIn and PortOut below that calls its own
// port functions.
enum class PortOwner : uint8_t { None, VgaCard, Speaker, Count };

// The block wired to a port.
constexpr PortOwner PortDecoder(uint16_t port) {
  if (VgaDecodesPort(port)) return PortOwner::VgaCard;
  if (SpeakerDecodesPort(port)) return PortOwner::Speaker;
  return PortOwner::None;
}

// Whether each block answers its ports.
extern bool IoBusClaimed[static_cast<int>(PortOwner::Count)];

// No block answers.
void IoBusReset();
// `owner` answers its ports from now on.
void IoBusClaim(PortOwner owner);

inline bool IoBusAnswers(PortOwner owner) { return IoBusClaimed[static_cast<int>(owner)]; }

// Port I/O as the CPU sees it.
inline uint8_t PortIn(uint16_t port) {
  switch (PortDecoder(port)) {
    case PortOwner::VgaCard:
      if (IoBusAnswers(PortOwner::VgaCard)) return VgaPortIn(port);
      break;
    case PortOwner::Speaker:
      if (IoBusAnswers(PortOwner::Speaker)) return SpeakerPortIn(port);
      break;
    case PortOwner::None:
    case PortOwner::Count: break;
  }
  return 0xFF;
}

inline void PortOut(uint16_t port, uint8_t value) {
  switch (PortDecoder(port)) {
    case PortOwner::VgaCard:
      if (IoBusAnswers(PortOwner::VgaCard)) VgaPortOut(port, value);
      break;
    case PortOwner::Speaker:
      if (IoBusAnswers(PortOwner::Speaker)) SpeakerPortOut(port, value);
      break;
    case PortOwner::None:
    case PortOwner::Count: break;
  }
}
