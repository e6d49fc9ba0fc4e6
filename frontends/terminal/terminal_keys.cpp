#include "terminal_keys.h"

#include <termkey.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "caller_limits.h"
#include "keyboard_layout.h"
#include "pc_keys.h"

struct TermKeyInstance {
  TermKey* tk;
};

namespace {

// The key that types a character on the US keyboard, for Ctrl and Alt combinations.
PcKey PcKeyOfCharacter(uint32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<PcKey>(static_cast<int>(PcKey::A) + static_cast<int>(c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<PcKey>(static_cast<int>(PcKey::A) + static_cast<int>(c - 'A'));
  if (c >= '1' && c <= '9') return static_cast<PcKey>(static_cast<int>(PcKey::Digit1) + static_cast<int>(c - '1'));
  switch (c) {
    case '0': return PcKey::Digit0;
    case '@': return PcKey::Digit2;
    case '^': return PcKey::Digit6;
    case '-': case '_': return PcKey::Minus;
    case '=': return PcKey::Equals;
    case '[': return PcKey::LeftBracket;
    case ']': return PcKey::RightBracket;
    case '\\': return PcKey::Backslash;
    case ' ': return PcKey::Space;
    default: return PcKey::Other;
  }
}

PcKey PcKeyOfSym(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE: return PcKey::Backspace;
    case TERMKEY_SYM_TAB: return PcKey::Tab;
    case TERMKEY_SYM_ENTER: return PcKey::Enter;
    case TERMKEY_SYM_ESCAPE: return PcKey::Escape;
    case TERMKEY_SYM_SPACE: return PcKey::Space;
    case TERMKEY_SYM_DEL: return PcKey::Backspace;  // 127
    case TERMKEY_SYM_UP: return PcKey::Up;
    case TERMKEY_SYM_DOWN: return PcKey::Down;
    case TERMKEY_SYM_LEFT: return PcKey::Left;
    case TERMKEY_SYM_RIGHT: return PcKey::Right;
    case TERMKEY_SYM_INSERT: return PcKey::Insert;
    case TERMKEY_SYM_DELETE: return PcKey::Delete;
    case TERMKEY_SYM_PAGEUP: return PcKey::PageUp;
    case TERMKEY_SYM_PAGEDOWN: return PcKey::PageDown;
    case TERMKEY_SYM_HOME: return PcKey::Home;
    case TERMKEY_SYM_END: return PcKey::End;
    // CSI 1~ and CSI 4~, Home and End on the Linux console, tmux and screen.
    case TERMKEY_SYM_FIND: return PcKey::Home;
    case TERMKEY_SYM_SELECT: return PcKey::End;
    default: return PcKey::Other;
  }
}

PcModifiers ModifiersOf(const TermKeyKey& key) {
  PcModifiers m;
  m.shift = (key.modifiers & TERMKEY_KEYMOD_SHIFT) != 0;
  m.alt = (key.modifiers & TERMKEY_KEYMOD_ALT) != 0;
  m.ctrl = (key.modifiers & TERMKEY_KEYMOD_CTRL) != 0;
  return m;
}

void AddPress(const KeyPress& press, std::vector<TerminalKey>* out) {
  if (press.kind == KeyPress::Kind::Stroke) out->push_back({false, press.stroke});
  else if (press.kind == KeyPress::Kind::Break) out->push_back({true, 0});
}

}  // namespace

TerminalKeys::TerminalKeys(bool utf8, bool del127IsDelete, const std::string& callerTerm)
    : tk_(new TermKeyInstance{nullptr}), utf8_(utf8), del127IsDelete_(del127IsDelete) {
  // The abstract form: bytes come from the host's link, which owns the terminal's modes.
  int flags = TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_NOTERMIOS |
              (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
  const char* term = callerTerm.empty() ? std::getenv("TERM") : callerTerm.c_str();
  tk_->tk = termkey_new_abstract(term && *term ? term : "xterm", flags);
  if (!tk_->tk) tk_->tk = termkey_new_abstract("xterm", flags);
  termkey_set_canonflags(tk_->tk, 0);
}

TerminalKeys::~TerminalKeys() {
  if (tk_->tk) termkey_destroy(tk_->tk);
  delete tk_;
}

size_t TerminalKeys::Room() const {
  size_t room = termkey_get_buffer_remaining(tk_->tk);
  // A 127 may grow into a four-byte sequence.
  return del127IsDelete_ ? room / 4 : room;
}

int TerminalKeys::WaitMilliseconds() const { return termkey_get_waittime(tk_->tk); }

bool TerminalKeys::CsiSeen::Digit(uint8_t b) {
  if (++digits > caller_limits::kMaxKeyNumberDigits) {
    overlong = true;
    return false;
  }
  if (parameter == 0) first = (first < 0 ? 0 : first * 10) + (b - '0');
  if (parameter == 2) thirdPresent = true;
  return true;
}

void TerminalKeys::CsiSeen::NextParameter() {
  ++parameter;
  digits = 0;
}

bool TerminalKeys::CsiSeen::SafeToDecode(uint8_t final) const {
  if (overlong) return false;
  // libtermkey reads the first parameter of CSI u and CSI ~, and the third of CSI 27 ~,
  // without looking whether there is one: it took what its stack held there as a key's
  // code (and crashed on some). No key sends either without them.
  if (final == 'u') return first >= 0;
  if (final == '~') return first >= 0 && (first != 27 || thirdPresent);
  return true;
}

void TerminalKeys::Reset() {
  std::vector<TerminalKey> dropped;
  Decode(&dropped, true);  // forced, libtermkey gives up all it holds
  ready_.clear();
  crPairs_ = CrPairs();
  continuation_ = 0;
  afterEscape_ = false;
  inCsi_ = false;
  csi_ = {};
  waiting_ = false;
}

void TerminalKeys::Push(const uint8_t* data, size_t size) {
  // Enter comes as CR, LF, CR LF or CR NUL: each is one CR. 127 is Backspace's unless
  // the terminal means Delete by it, which goes to the decoder as its CSI form.
  std::string bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (utf8_) {
      // A C1 control (0x80-0x9F) that continues no UTF-8 character is no key, and the
      // decoder would read 0x9B as CSI and 0x8F as SS3: the eight-bit forms of sequences
      // the reply filter never saw (CSI $ Z crashes libtermkey).
      const bool continues = continuation_ > 0 && b >= 0x80 && b <= 0xBF;
      continuation_ = continues ? continuation_ - 1 : b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2
                                                    : b >= 0xC2 && b <= 0xDF ? 1 : 0;
      if (!continues && b >= 0x80 && b <= 0x9F) continue;
    }
    // An intermediate byte (space to /) inside a CSI: no key has one, and libtermkey
    // crashes on some (CSI $ Z). The reply filter drops whole CSIs with one, but a CSI
    // it let go (the Escape time-out, a string it released) may come on after: the byte
    // is left out. A CSI ends where libtermkey ends it, at the first byte 0x40-0x7F, and
    // ESC [ starts one even inside another (libtermkey may have given the first up).
    if (afterEscape_ && b == '[') {
      inCsi_ = true;
      csi_ = {};
      afterEscape_ = false;
    } else {
      if (inCsi_ && b >= 0x20 && b <= 0x2F) continue;
      if (inCsi_ && b >= '0' && b <= '9' && !csi_.Digit(b)) continue;
      if (inCsi_ && b == ';') csi_.NextParameter();
      // A CSI libtermkey would read wrongly ends as no key: the final byte becomes one
      // it has no key for.
      if (inCsi_ && b >= 0x40 && b <= 0x7F && !csi_.SafeToDecode(b)) b = 'z';
      if (b >= 0x40 && b <= 0x7F) inCsi_ = false;
      afterEscape_ = b == 0x1B;
    }
    if (crPairs_.Completes(b)) continue;
    if (b == '\n') b = '\r';
    if (b == 0x7F && del127IsDelete_) {
      bytes += "\x1b[3~";
      continue;
    }
    bytes.push_back(static_cast<char>(b));
  }
  size_t done = 0;
  while (done < bytes.size()) {
    if (!utf8_ && static_cast<uint8_t>(bytes[done]) >= 0x80) {
      // A code page 437 character: libtermkey would read the high bit as Meta. What
      // came before it is decoded first, so the keys keep their order.
      Decode(&ready_, true);
      uint8_t ch = static_cast<uint8_t>(bytes[done++]);
      ready_.push_back({false, MakeKey(0, ch)});
      continue;
    }
    size_t end = done;
    while (end < bytes.size() && (utf8_ || static_cast<uint8_t>(bytes[end]) < 0x80)) ++end;
    size_t n = termkey_push_bytes(tk_->tk, bytes.data() + done, end - done);
    if (n == 0 || n == static_cast<size_t>(-1)) {  // -1 (ENOMEM): it took nothing
      // The decoder's buffer is full (keys typed while the terminal was being asked what
      // it is come all at once): what it holds is decoded ahead to make room, a sequence
      // cut at the buffer's end included, so no key is lost.
      Decode(&ready_, false);
      if (termkey_get_buffer_remaining(tk_->tk) == 0) Decode(&ready_, true);
      if (termkey_get_buffer_remaining(tk_->tk) == 0) break;  // cannot happen: forced, it empties
      continue;
    }
    done += n;
  }
}

void TerminalKeys::Emit(const void* keyPtr, std::vector<TerminalKey>* out) {
  const TermKeyKey& key = *static_cast<const TermKeyKey*>(keyPtr);
  // libtermkey fills some keys from memory it never set (CSI = 1 R, CSI ; 1 u): a type
  // or key symbol it does not have, a code point past Unicode or text without its end
  // is no key. The enums are looked at as plain ints, which any value is.
  int type = 0, sym = 0;
  static_assert(sizeof key.type == sizeof type && sizeof key.code.sym == sizeof sym);
  std::memcpy(&type, &key.type, sizeof type);
  if (type < TERMKEY_TYPE_UNKNOWN_CSI || type > TERMKEY_TYPE_OSC) return;
  std::memcpy(&sym, &key.code.sym, sizeof sym);
  if (type == TERMKEY_TYPE_KEYSYM && (sym <= TERMKEY_SYM_NONE || sym >= TERMKEY_N_SYMS)) return;
  if (type == TERMKEY_TYPE_UNICODE &&
      (key.code.codepoint < 0 || key.code.codepoint > 0x10FFFF || !std::memchr(key.utf8, 0, sizeof key.utf8)))
    return;
  PcModifiers mods = ModifiersOf(key);
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: {
      uint32_t c = static_cast<uint32_t>(key.code.codepoint);
      if (mods.ctrl) {
        // 8 is Backspace on most terminals, 3 is Ctrl+Break.
        if (c == 'h' && !mods.alt) return AddPress(TranslatePcKey(PcKey::Backspace, {}, 0), out);
        if (c == 'c' && !mods.alt) {
          out->push_back({true, 0});
          return;
        }
        PcKey k = PcKeyOfCharacter(c);
        if (k != PcKey::Other) AddPress(TranslatePcKey(k, mods, c < 0x80 ? c : 0), out);
        return;
      }
      if (mods.alt) {
        PcKey k = PcKeyOfCharacter(c);
        if (k != PcKey::Other) AddPress(TranslatePcKey(k, mods, c < 0x80 ? c : 0), out);
        return;
      }
      if (!utf8_) {
        // Raw code page 437 bytes.
        uint8_t ch = static_cast<uint8_t>(c);
        if (ch < 0x20 || ch == 0x7F) return;
        out->push_back({false, ch < 0x7F ? KeyForCharacter(ch) : MakeKey(0, ch)});
        return;
      }
      for (KeyStroke k : TranslateText(key.utf8, 0)) out->push_back({false, k});
      return;
    }
    case TERMKEY_TYPE_FUNCTION: {
      int n = key.code.number;
      // Terminal descriptions count xterm's modified F1-F12 on: 13-24 with Shift, 25-36
      // with Ctrl, 49-60 with Alt.
      if (n >= 13 && n <= 24) mods.shift = true;
      else if (n >= 25 && n <= 36) mods.ctrl = true;
      else if (n >= 49 && n <= 60) mods.alt = true;
      if (n > 12 && !(n >= 37 && n <= 48)) n = (n - 1) % 12 + 1;
      if (n < 1 || n > 12) return;
      PcKey k = static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1);
      return AddPress(TranslatePcKey(k, mods, 0), out);
    }
    case TERMKEY_TYPE_KEYSYM: {
      PcKey k = PcKeyOfSym(key.code.sym);
      if (k == PcKey::Other) return;
      return AddPress(TranslatePcKey(k, mods, k == PcKey::Space ? ' ' : 0), out);
    }
    case TERMKEY_TYPE_UNKNOWN_CSI: {
      long args[16];
      size_t nargs = 16;
      unsigned long cmd = 0;
      if (termkey_interpret_csi(tk_->tk, &key, args, &nargs, &cmd) != TERMKEY_RES_KEY) return;
      PcKey k = PcKey::Other;
      switch (cmd) {
        case 'K': k = PcKey::End; break;
        case 'V': k = PcKey::PageUp; break;
        case 'U': k = PcKey::PageDown; break;
        case '@': k = PcKey::Insert; break;
        // F1-F4 with modifiers, CSI 1;m P to S.
        case 'P': case 'Q': case 'R': case 'S':
          k = static_cast<PcKey>(static_cast<int>(PcKey::F1) + static_cast<int>(cmd - 'P'));
          break;
        default: return;
      }
      PcModifiers m;
      if (nargs >= 2 && args[1] > 1) {
        m.shift = ((args[1] - 1) & 1) != 0;
        m.alt = ((args[1] - 1) & 2) != 0;
        m.ctrl = ((args[1] - 1) & 4) != 0;
      }
      return AddPress(TranslatePcKey(k, m, 0), out);
    }
    default:
      return;  // mouse, reports and strings are no keys
  }
}

void TerminalKeys::Decode(std::vector<TerminalKey>* out, bool force) {
  if (!ready_.empty() && out != &ready_) {
    out->insert(out->end(), ready_.begin(), ready_.end());
    ready_.clear();
  }
  waiting_ = false;
  for (;;) {
    TermKeyKey key{};
    TermKeyResult r = force ? termkey_getkey_force(tk_->tk, &key) : termkey_getkey(tk_->tk, &key);
    if (r == TERMKEY_RES_KEY) {
      Emit(&key, out);
      continue;
    }
    if (r == TERMKEY_RES_AGAIN) waiting_ = true;
    return;
  }
}
