// The opening an rlogin client sends before anything else:
//     \0 CLIENT-USER \0 SERVER-USER \0 TERMINAL[/SPEED] \0
// and the one zero byte the server answers it with. A door network's client puts the
// caller's name as "[TAG]alias" in one of the two user fields, some in the first and
// some in the second (the other then holds the network's password or its system's
// name): the field in that form is the caller, else SERVER-USER (the account asked
// for), else CLIENT-USER. The bytes come from a stranger: every field has a bound, and
// a reader gives up at a deadline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes of a user field, and of the terminal field (type and speed).
constexpr size_t kRloginMaxUser = 64;
constexpr size_t kRloginMaxTerminal = 48;
// The whole opening at most: its zero bytes and the three fields.
constexpr size_t kRloginMaxHandshake = 4 + 2 * kRloginMaxUser + kRloginMaxTerminal;

struct RloginHandshake {
  std::string caller;        // bytes as sent (never empty)
  std::string terminalType;  // printable ASCII; may be empty
  int speed = 0;             // 0 when not given
};

enum class RloginParse {
  Incomplete,  // a correct beginning: more bytes are needed
  Done,        // `used` bytes were the opening; what follows is the caller's typing
  Malformed,   // no opening: not starting with a zero byte, a field too long, no caller
               // name, a terminal field with a control character or a speed that is no
               // number
};

// Reads the opening from the first `size` bytes.
RloginParse ParseRloginHandshake(const uint8_t* data, size_t size, RloginHandshake* out, size_t* used);

// Reads the opening from the socket `fd` a byte at a time (nothing of the caller's typing
// after it is taken), for at most `milliseconds`, and answers it with the zero byte.
// False, with `error` set to one line for the system's log, when it is malformed, late,
// or the connection ends first.
bool ReadRloginHandshake(int fd, int milliseconds, RloginHandshake* out, std::string* error);
