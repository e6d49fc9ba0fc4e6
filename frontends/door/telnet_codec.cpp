#include "telnet_codec.h"

#include <cstddef>  // before libtelnet.h, which uses size_t without it
#include <libtelnet.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// What each side may do: we echo and suppress go-ahead; the peer may send its window
// size and terminal type. Anything else either side asks for is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

constexpr size_t kMaxTerminalType = 40;

// The option a subnegotiation we do not read is given: one no code of libtelnet's knows,
// so that it only hands the bytes over, and we drop them.
constexpr uint8_t kUnreadOption = 0x8C;
}  // namespace

TelnetCodec::TelnetCodec() {
  telnet_ = telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

std::string TelnetCodec::Opening() {
  std::string out;
  send_ = &out;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
  send_ = nullptr;
  return out;
}

void TelnetCodec::Decode(const uint8_t* in, size_t size, std::string* data, std::string* reply) {
  std::vector<uint8_t> filtered(in, in + size);
  FilterSubnegotiations(filtered.data(), size);
  data_ = data;
  send_ = reply;
  telnet_recv(telnet_, reinterpret_cast<const char*>(filtered.data()), size);
  data_ = nullptr;
  send_ = nullptr;
}

void TelnetCodec::Encode(const uint8_t* out, size_t size, std::string* wire) {
  send_ = wire;
  telnet_send(telnet_, reinterpret_cast<const char*>(out), size);
  send_ = nullptr;
}

bool TelnetCodec::TakeWindowSize(int* columns, int* lines) {
  if (!windowReported_) return false;
  windowReported_ = false;
  *columns = columns_;
  *lines = lines_;
  return true;
}

// Gives every subnegotiation but those of NAWS and TERMINAL-TYPE the unread option, so
// libtelnet never parses it (nor turns on decompression for MCCP2's). libtelnet reads
// the byte after IAC SB as the option; inside a subnegotiation IAC IAC is a 255, IAC SE
// ends it, and IAC with any other byte ends it too and reads that byte as a command,
// just as after IAC in data. So, to find every IAC SB, the bytes of a subnegotiation
// can be followed as data: only IAC, the byte after it, and the one after a
// negotiation command matter.
void TelnetCodec::FilterSubnegotiations(uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    switch (reading_) {
      case Reading::Data:
        if (b == TELNET_IAC) reading_ = Reading::Iac;
        break;
      case Reading::Iac:
        if (b == TELNET_SB) {
          reading_ = Reading::SbOption;
        } else if (b == TELNET_WILL || b == TELNET_WONT || b == TELNET_DO || b == TELNET_DONT) {
          reading_ = Reading::Negotiation;
        } else {
          reading_ = Reading::Data;  // IAC IAC, IAC SE, or a command of one byte
        }
        break;
      case Reading::Negotiation:
        reading_ = Reading::Data;  // the option, whatever its value
        break;
      case Reading::SbOption:
        if (b != TELNET_TELOPT_NAWS && b != TELNET_TELOPT_TTYPE) bytes[i] = kUnreadOption;
        reading_ = Reading::Data;
        break;
    }
  }
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCodec*>(self)->Handle(event);
}

void TelnetCodec::TakeData(const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (crPairs_.Completes(static_cast<uint8_t>(c))) continue;
    if (data_) data_->push_back(c);
  }
}

void TelnetCodec::Handle(telnet_event_t* event) {
  switch (event->type) {
    case TELNET_EV_DATA:
      TakeData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (send_) send_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_WILL:
      // The peer agrees to tell its terminal type: ask for it.
      if (event->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_);
      break;
    case TELNET_EV_WONT:
      if (event->neg.telopt == TELNET_TELOPT_TTYPE) terminalTypeRefused_ = true;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4) {
        const auto* b = reinterpret_cast<const uint8_t*>(event->sub.buffer);
        columns_ = b[0] << 8 | b[1];
        lines_ = b[2] << 8 | b[3];
        windowReported_ = true;
      }
      break;
    case TELNET_EV_TTYPE:
      if (event->ttype.cmd == TELNET_TTYPE_IS && event->ttype.name != nullptr) {
        terminalType_.clear();
        for (const char* p = event->ttype.name; *p != '\0' && terminalType_.size() < kMaxTerminalType; ++p)
          terminalType_.push_back(*p > 32 && *p < 127 ? *p : '?');
      }
      break;
    case TELNET_EV_ERROR:
    case TELNET_EV_WARNING:
      ++protocolErrors_;
      break;
    default:
      break;  // commands such as NOP, GA, AYT carry nothing for the program
  }
}
