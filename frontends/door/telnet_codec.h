// The telnet protocol of a door's socket, as bytes in and bytes out, with no I/O of its
// own: a connection puts the decoder in its input path and the encoder in its output
// path. Built on libtelnet (option negotiation by the Q method of RFC 1143).
//
// Input (Decode): commands, negotiation and subnegotiation are taken out; IAC IAC is the
// byte 255; CR NUL and CR LF are one CR (Enter), also when split between reads; a bare
// CR is a CR and a bare LF stays an LF. What the protocol must answer (a refusal of an
// option we do not do, the request for the terminal type) comes out as reply bytes
// that the connection sends back at once. Only the subnegotiations of the options we
// ask for (NAWS, TERMINAL-TYPE) are read; any other is dropped unread. (libtelnet would
// otherwise parse several more, and one of them, MCCP2's, switches its input to zlib
// decompression without any negotiation.)
// Output (Encode): the byte 255 is doubled; every other byte passes as it is (code page
// 437 goes out raw; line ends are the program's own).
//
// The opening asks for character mode: WILL ECHO and WILL SUPPRESS-GO-AHEAD (the door
// echoes, no line buffering on the caller's side), DO NAWS (the caller's window size),
// DO TERMINAL-TYPE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "cr_pairs.h"

struct telnet_t;
union telnet_event_t;

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // The negotiation to send when the connection opens.
  std::string Opening();

  // Bytes from the peer: appends the caller's bytes to `data` and the protocol's answers
  // to `reply`.
  void Decode(const uint8_t* in, size_t size, std::string* data, std::string* reply);

  // Bytes for the peer: appends them to `wire` as the protocol carries them.
  void Encode(const uint8_t* out, size_t size, std::string* wire);

  // The window size the peer reported (NAWS), once per report: true and the size when a
  // report came since the last call. A dimension the peer does not know is 0.
  bool TakeWindowSize(int* columns, int* lines);

  // The peer's terminal type (printable ASCII, at most 40 characters), or empty.
  const std::string& terminalType() const { return terminalType_; }
  // Whether the terminal type may still come: asked for, and neither told nor refused.
  bool terminalTypePending() const { return terminalType_.empty() && !terminalTypeRefused_; }

  // Protocol errors libtelnet reported (a malformed sequence; decoding goes on).
  int protocolErrors() const { return protocolErrors_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(telnet_event_t* event);
  void TakeData(const char* bytes, size_t size);
  void FilterSubnegotiations(uint8_t* bytes, size_t size);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;  // where the current call puts the caller's bytes
  std::string* send_ = nullptr;  // and the bytes for the peer
  CrPairs crPairs_;              // the data bytes' CR LF and CR NUL pairs
  // Where the reading of the input stands, as far as finding IAC SB goes.
  enum class Reading { Data, Iac, Negotiation, SbOption };
  Reading reading_ = Reading::Data;
  bool windowReported_ = false;
  int columns_ = 0;
  int lines_ = 0;
  std::string terminalType_;
  bool terminalTypeRefused_ = false;
  int protocolErrors_ = 0;
};
