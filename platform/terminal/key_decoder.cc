// Terminal bytes to BIOS key words. One pass over one sequence: look at
// the first byte, parse what it introduces, then map the key and its
// modifiers through the US PC keyboard's tables. Every decision is made
// from bytes already seen, so a sequence split across reads decodes the
// same as one read whole.
#include "platform/terminal/key_decoder.h"

#include "platform/key_codes.h"
#include "platform/utf8.h"
#include "platform/shared/cp437.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr KeyCode KEY_CTRL_ENTER = 0x1C0A;
constexpr KeyCode KEY_BACK_TAB = 0x0F00;
constexpr KeyCode KEY_CTRL_BACKSPACE = 0x0E7F;
constexpr KeyCode KEY_CTRL_H = 0x2308;
constexpr KeyCode NO_KEY = 0;         // the BIOS reports nothing for this key
constexpr KeyCode BEEP_KEY = 0xFFFF;  // a character the PC cannot type

// Longest control sequence and control string held in the input; the
// rest of a longer one is dropped as it arrives, so that a runaway reply
// neither holds the input for ever nor types its tail as keys.
constexpr size_t MAX_CSI = 256;
constexpr size_t MAX_STRING = 2048;

// Modifier bits as the xterm parameter encodes them (value - 1); kitty
// adds more above them, which the PC keyboard does not have.
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_FOREIGN = 8 | 16 | 32;  // super, hyper, meta
constexpr int MOD_CAPS = 64;

// ---- The US keyboard ----------------------------------------------------

// Scan code of each printable ASCII character, 20h..7Eh.
constexpr uint8_t ASCII_SCAN[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

constexpr char UNSHIFTED[] = "`1234567890-=[]\\;',./";
constexpr char SHIFTED[] = "~!@#$%^&*()_+{}|:\"<>?";

KeyCode ascii_key(uint8_t c) { return static_cast<KeyCode>((ASCII_SCAN[c - 0x20] << 8) | c); }

uint8_t shift_of(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  for (int i = 0; UNSHIFTED[i]; ++i)
    if (UNSHIFTED[i] == c) return static_cast<uint8_t>(SHIFTED[i]);
  return c;
}

// Alt with a printable character: letters, digits, '-', '=' and space.
KeyCode alt_key(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(ASCII_SCAN[c - 0x20] << 8);
  if (c >= '1' && c <= '9') return static_cast<KeyCode>((0x78 + c - '1') << 8);
  switch (c) {
    case '0': return 0x8100;
    case '-': return 0x8200;
    case '=': return 0x8300;
    case ' ': return 0x3920;
    default: return NO_KEY;
  }
}

// Ctrl with a printable character (the key as pressed, unshifted or not).
KeyCode ctrl_key(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z')
    return static_cast<KeyCode>((ASCII_SCAN[c - 0x20] << 8) | (c - 'a' + 1));
  switch (c) {
    case '[':
    case '{': return 0x1A1B;
    case '\\':
    case '|': return 0x2B1C;
    case ']':
    case '}': return 0x1B1D;
    case '6':
    case '^': return 0x071E;
    case '-':
    case '_': return 0x0C1F;
    case '2':
    case '@': return 0x0300;
    case ' ': return 0x3920;
    default: return NO_KEY;
  }
}

// A control byte typed on its own (00h..1Fh, 7Fh), not ESC.
KeyCode control_byte_key(const DecoderConfig& config, uint8_t b) {
  switch (b) {
    case 0x00: return 0x0300;
    case 0x08: return config.backspace_sends_ctrl_h ? KEY_BACKSPACE : KEY_CTRL_H;
    case 0x09: return KEY_TAB;
    case 0x0D: return KEY_ENTER;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    // Where Backspace sends 08h, 7Fh is its Ctrl form: still Backspace.
    case 0x7F: return config.backspace_sends_ctrl_h ? KEY_CTRL_BACKSPACE : KEY_BACKSPACE;
    default: return ctrl_key(static_cast<uint8_t>(b + 'a' - 1));
  }
}

// ---- Named keys and their modifiers -------------------------------------

enum class Named : uint8_t {
  NONE,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  HOME,
  UP,
  PGUP,
  LEFT,
  RIGHT,
  END,
  DOWN,
  PGDN,
  INS,
  DEL,
  BACK_TAB,
};

struct CursorKey {
  Named key;
  KeyCode plain;
  KeyCode ctrl;  // 0: none (Ctrl-Up/Down depend on the hook)
};

constexpr CursorKey CURSOR_KEYS[] = {
    {Named::HOME, 0x4700, 0x7700}, {Named::UP, 0x4800, 0},         {Named::PGUP, 0x4900, 0x8400},
    {Named::LEFT, 0x4B00, 0x7300}, {Named::RIGHT, 0x4D00, 0x7400}, {Named::END, 0x4F00, 0x7500},
    {Named::DOWN, 0x5000, 0},      {Named::PGDN, 0x5100, 0x7600},  {Named::INS, 0x5200, 0},
    {Named::DEL, 0x5300, 0},
};

// BIOS precedence: Alt over Ctrl over Shift. Shift leaves the cursor keys
// alone; Alt with a cursor key is not reported.
KeyCode named_key(const DecoderConfig& config, Named key, int mods) {
  if (key == Named::NONE || (mods & MOD_FOREIGN)) return NO_KEY;
  if (key >= Named::F1 && key <= Named::F10) {
    int n = static_cast<int>(key) - static_cast<int>(Named::F1);
    int base = (mods & MOD_ALT)     ? 0x68
               : (mods & MOD_CTRL)  ? 0x5E
               : (mods & MOD_SHIFT) ? 0x54
                                    : 0x3B;
    return static_cast<KeyCode>((base + n) << 8);
  }
  if (key == Named::BACK_TAB) return (mods & (MOD_ALT | MOD_CTRL)) ? NO_KEY : KEY_BACK_TAB;
  for (const CursorKey& k : CURSOR_KEYS) {
    if (k.key != key) continue;
    if (mods & MOD_ALT) return NO_KEY;
    if (!(mods & MOD_CTRL)) return k.plain;
    if (!config.keyboard_hook) return k.ctrl;
    if (key == Named::UP) return KEY_CTRL_UP;
    if (key == Named::DOWN) return KEY_CTRL_DOWN;
    return k.ctrl;
  }
  return NO_KEY;  // F11, F12
}

// A character key with modifiers: the code is the key's own character
// (kitty's unshifted code, or modifyOtherKeys' character as typed).
KeyCode character_key(uint32_t code, int mods) {
  if (mods & MOD_FOREIGN) return NO_KEY;
  switch (code) {
    case 27: return (mods & MOD_ALT) ? NO_KEY : KEY_ESC;
    case 13: return (mods & MOD_ALT) ? NO_KEY : (mods & MOD_CTRL) ? KEY_CTRL_ENTER : KEY_ENTER;
    case 9:
      if (mods & (MOD_ALT | MOD_CTRL)) return NO_KEY;
      return (mods & MOD_SHIFT) ? KEY_BACK_TAB : KEY_TAB;
    case 8:
    case 127:
      return (mods & MOD_ALT) ? NO_KEY : (mods & MOD_CTRL) ? KEY_CTRL_BACKSPACE : KEY_BACKSPACE;
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) {
    uint8_t c = static_cast<uint8_t>(code);
    if (mods & MOD_ALT) return alt_key(c);
    if (mods & MOD_CTRL) return ctrl_key(c);
    if (mods & MOD_SHIFT) c = shift_of(c);
    if ((mods & MOD_CAPS) && c >= 'a' && c <= 'z')
      c = static_cast<uint8_t>(c - 'a' + 'A');
    else if ((mods & MOD_CAPS) && (mods & MOD_SHIFT) && c >= 'A' && c <= 'Z')
      c = static_cast<uint8_t>(c - 'A' + 'a');
    return ascii_key(c);
  }
  return NO_KEY;
}

// ---- Events ---------------------------------------------------------------

struct Out {
  DecodeStep step{};
  void add(DecodedKind kind, KeyCode key = 0, int value = 0, int value2 = 0) {
    if (step.count < MAX_EVENTS_PER_SEQUENCE)
      step.events[step.count++] = {kind, key, value, value2};
  }
  void key(KeyCode k) {
    if (k == BEEP_KEY)
      add(DecodedKind::BEEP);
    else if (k != NO_KEY)
      add(DecodedKind::KEY, k);
  }
  DecodeStep done(size_t consumed) {
    step.consumed = consumed;
    return step;
  }
};

DecodeStep swallow(size_t consumed) { return Out{}.done(consumed); }
// Drops the bytes of a sequence too long to hold; its rest comes later.
DecodeStep swallow_and_discard(size_t consumed, Discarding rest) {
  DecodeStep step = swallow(consumed);
  step.state.discarding = rest;
  return step;
}
DecodeStep one_key(KeyCode k, size_t consumed) {
  Out out;
  out.key(k);
  return out.done(consumed);
}
DecodeStep one_event(DecodedKind kind, size_t consumed, int value = 0, int value2 = 0) {
  Out out;
  out.add(kind, 0, value, value2);
  return out.done(consumed);
}

// ---- UTF-8 ------------------------------------------------------------

// A character typed as UTF-8; invalid bytes are dropped one at a time.
DecodeStep decode_utf8(const uint8_t* bytes, size_t length, bool final) {
  Utf8Char c = utf8_decode(bytes, length);
  if (c.status == Utf8Status::INCOMPLETE) return final ? swallow(length) : swallow(0);
  if (c.status == Utf8Status::INVALID) return swallow(c.length);
  int byte = unicode_to_cp437(c.code_point);
  if (byte < 0) return one_event(DecodedKind::BEEP, c.length);
  return one_key(static_cast<KeyCode>(byte), c.length);
}

// ---- Control sequences --------------------------------------------------

constexpr int MAX_PARAMS = 8;
constexpr int MAX_SUBS = 4;

struct Csi {
  uint8_t marker = 0;        // '<' '=' '>' '?' before the parameters, or 0
  uint8_t intermediate = 0;  // the last intermediate byte, or 0
  uint8_t final = 0;
  int count = 0;                         // parameters seen
  int value[MAX_PARAMS][MAX_SUBS] = {};  // -1: empty
  bool only_digits = true;               // a single plain number
  bool overflow = false;                 // more parameters than kept
  int param(int i, int fallback) const {
    return (i < count && value[i][0] >= 0) ? value[i][0] : fallback;
  }
  int sub(int i, int j, int fallback) const {
    return (i < count && value[i][j] >= 0) ? value[i][j] : fallback;
  }
};

enum class Scan : uint8_t { DONE, INCOMPLETE, BROKEN, TOO_LONG };

struct CsiScan {
  Scan state;
  size_t end;  // DONE: one past the final byte; BROKEN, TOO_LONG: bytes to drop
};

// Parses the parameters, intermediates and final byte from bytes[start].
// rxvt ends some sequences with '$' after a single number (CSI 7$);
// anywhere else '$' is the intermediate it is in ECMA-48 (CSI ?2026;2$y).
CsiScan scan_csi(const uint8_t* bytes, size_t length, size_t start, Csi& csi) {
  for (int i = 0; i < MAX_PARAMS; ++i)
    for (int j = 0; j < MAX_SUBS; ++j) csi.value[i][j] = -1;
  int p = 0, s = 0;
  bool any = false;
  size_t i = start;
  if (i < length && bytes[i] >= 0x3C && bytes[i] <= 0x3F) {
    csi.marker = bytes[i++];
    csi.only_digits = false;
  }
  for (; i < length; ++i) {
    if (i >= MAX_CSI) return {Scan::TOO_LONG, i};
    uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      any = true;
      int& v = csi.value[p][s];
      if (v < 0) v = 0;
      if (v < 1000000) v = v * 10 + (b - '0');
      if (csi.intermediate) csi.only_digits = false;
    } else if (b == ';' || b == ':') {
      any = true;
      csi.only_digits = false;
      if (b == ';') {
        if (p < MAX_PARAMS - 1)
          ++p;
        else
          csi.overflow = true;
        s = 0;
      } else if (s < MAX_SUBS - 1) {
        ++s;
      } else {
        csi.overflow = true;
      }
    } else if (b >= 0x3C && b <= 0x3F) {
      csi.only_digits = false;  // a marker out of place: parse on, then drop
      csi.marker = 0xFF;
    } else if (b >= 0x20 && b <= 0x2F) {
      if (b == '$' && csi.only_digits && !csi.intermediate && csi.value[0][0] >= 0) {
        csi.count = 1;
        csi.final = b;
        return {Scan::DONE, i + 1};
      }
      csi.intermediate = b;
      csi.only_digits = false;
    } else if (b >= 0x40 && b <= 0x7E) {
      csi.count = any ? p + 1 : 0;
      csi.final = b;
      return {Scan::DONE, i + 1};
    } else {
      return {Scan::BROKEN, i};  // a control or non-ASCII byte ends it unfinished
    }
  }
  return {Scan::INCOMPLETE, length};
}

// The number of a "CSI n ~" key, as xterm, VT220, the Linux console and
// rxvt send them. rxvt's shifted F keys run on past F12 (Shift-F3 is 25).
struct TildeKey {
  int number;
  Named key;
  bool shifted;
};

constexpr TildeKey TILDE_KEYS[] = {
    {1, Named::HOME, false}, {2, Named::INS, false},  {3, Named::DEL, false},
    {4, Named::END, false},  {5, Named::PGUP, false}, {6, Named::PGDN, false},
    {7, Named::HOME, false}, {8, Named::END, false},  {11, Named::F1, false},
    {12, Named::F2, false},  {13, Named::F3, false},  {14, Named::F4, false},
    {15, Named::F5, false},  {17, Named::F6, false},  {18, Named::F7, false},
    {19, Named::F8, false},  {20, Named::F9, false},  {21, Named::F10, false},
    {23, Named::F11, false}, {24, Named::F12, false}, {25, Named::F3, true},
    {26, Named::F4, true},   {28, Named::F5, true},   {29, Named::F6, true},
    {31, Named::F7, true},   {32, Named::F8, true},   {33, Named::F9, true},
    {34, Named::F10, true},
};

Named letter_key(uint8_t final) {
  switch (final) {
    case 'A': return Named::UP;
    case 'B': return Named::DOWN;
    case 'C': return Named::RIGHT;
    case 'D': return Named::LEFT;
    case 'H': return Named::HOME;
    case 'F': return Named::END;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    case 'Z': return Named::BACK_TAB;
    default: return Named::NONE;
  }
}

// kitty's numbers for the keypad and the other keys it reports as CSI u.
struct KittyKey {
  uint32_t code;
  KeyCode key;  // a key word, when it is a character key
  Named named;  // or a named key
};

constexpr KittyKey KITTY_KEYS[] = {
    {57399, 0x5230, Named::NONE},    {57400, 0x4F31, Named::NONE}, {57401, 0x5032, Named::NONE},
    {57402, 0x5133, Named::NONE},    {57403, 0x4B34, Named::NONE}, {57404, 0x4C35, Named::NONE},
    {57405, 0x4D36, Named::NONE},    {57406, 0x4737, Named::NONE}, {57407, 0x4838, Named::NONE},
    {57408, 0x4939, Named::NONE},    {57409, 0x532E, Named::NONE}, {57410, 0x352F, Named::NONE},
    {57411, 0x372A, Named::NONE},    {57412, 0x4A2D, Named::NONE}, {57413, 0x4E2B, Named::NONE},
    {57414, KEY_ENTER, Named::NONE}, {57415, 0x0D3D, Named::NONE}, {57416, 0x332C, Named::NONE},
    {57417, 0, Named::LEFT},         {57418, 0, Named::RIGHT},     {57419, 0, Named::UP},
    {57420, 0, Named::DOWN},         {57421, 0, Named::PGUP},      {57422, 0, Named::PGDN},
    {57423, 0, Named::HOME},         {57424, 0, Named::END},       {57425, 0, Named::INS},
    {57426, 0, Named::DEL},
};

constexpr uint32_t KITTY_LEFT_ALT = 57443;
constexpr uint32_t KITTY_RIGHT_ALT = 57449;
constexpr int EVENT_RELEASE = 3;

// CSI code ; mods[:event] ; text u (kitty), and the same key as
// modifyOtherKeys sends it (CSI 27 ; mods ; code ~ or CSI code ; mods u).
KeyCode kitty_key(const DecoderConfig& config, uint32_t code, int mods, uint32_t text) {
  if (code == KITTY_LEFT_ALT || code == KITTY_RIGHT_ALT)
    return config.keyboard_hook ? KEY_ALT_ALONE : NO_KEY;
  for (const KittyKey& k : KITTY_KEYS) {
    if (k.code != code) continue;
    if (k.named != Named::NONE) return named_key(config, k.named, mods);
    if (mods & (MOD_FOREIGN | MOD_ALT)) return NO_KEY;
    if (k.key == KEY_ENTER && (mods & MOD_CTRL)) return KEY_CTRL_ENTER;
    return (mods & MOD_CTRL) ? NO_KEY : k.key;
  }
  if (code >= 0xE000 && code <= 0xF8FF) return NO_KEY;  // other keys kitty numbers
  bool plain = !(mods & (MOD_ALT | MOD_CTRL | MOD_FOREIGN));
  // Text the terminal reports is what the layout produced; it wins over
  // the US shift table when no Ctrl or Alt changes the key.
  if (plain && text >= 0x20 && text != 0x7F) {
    if (text < 0x80) return ascii_key(static_cast<uint8_t>(text));
    int byte = unicode_to_cp437(text);
    return byte <= 0 ? BEEP_KEY : static_cast<KeyCode>(byte);
  }
  if (code < 0x80) return character_key(code, mods);
  if (!plain) return NO_KEY;
  int byte = unicode_to_cp437(code);
  return byte <= 0 ? BEEP_KEY : static_cast<KeyCode>(byte);
}

DecodeStep decode_csi_key(const DecoderConfig& config, const Csi& csi, size_t end, int extra_mods) {
  Out out;
  if (csi.marker == '?') {
    if (csi.final == 'u' && !csi.intermediate)
      out.add(DecodedKind::KITTY_FLAGS, 0, csi.param(0, 0));
    else if (csi.final == 'y' && csi.intermediate == '$')
      out.add(DecodedKind::MODE_REPORT, 0, csi.param(0, 0), csi.param(1, 0));
    else if (csi.final == 'c' && !csi.intermediate)
      out.add(DecodedKind::DEVICE_ATTRIBUTES);
    return out.done(end);
  }
  if (csi.marker || csi.overflow) return out.done(end);
  // rxvt's own finals: '$' Shift, '^' Ctrl, '@' Ctrl-Shift, on CSI n forms.
  int rxvt_mods = -1;
  if (csi.final == '$') rxvt_mods = MOD_SHIFT;
  if (csi.final == '^' && csi.count <= 1) rxvt_mods = MOD_CTRL;
  if (csi.final == '@' && csi.count <= 1) rxvt_mods = MOD_CTRL | MOD_SHIFT;
  if (csi.intermediate && rxvt_mods < 0) return out.done(end);

  int mods = csi.sub(1, 0, 1) - 1;
  if (mods < 0) mods = 0;
  int event = csi.sub(1, 1, 1);
  if (event == EVENT_RELEASE) return out.done(end);
  if (rxvt_mods >= 0) mods = rxvt_mods;
  mods |= extra_mods;

  if (csi.final == '~' || rxvt_mods >= 0) {
    int n = csi.param(0, -1);
    if (n == 200 && csi.count == 1) {
      out.add(DecodedKind::PASTE_START);
      return out.done(end);
    }
    if (n == 27 && csi.final == '~' && csi.count >= 3) {  // modifyOtherKeys
      out.key(kitty_key(config, static_cast<uint32_t>(csi.param(2, 0)), mods, 0));
      return out.done(end);
    }
    if (n == 57427 || csi.count > 2) return out.done(end);  // keypad Begin, or unknown
    for (const TildeKey& k : TILDE_KEYS)
      if (k.number == n) out.key(named_key(config, k.key, k.shifted ? (mods | MOD_SHIFT) : mods));
    return out.done(end);
  }
  if (csi.final == 'u' && csi.count <= 3) {
    uint32_t code = static_cast<uint32_t>(csi.sub(0, 0, 0));
    uint32_t text = static_cast<uint32_t>(csi.sub(2, 0, 0));
    out.key(kitty_key(config, code, mods, text));
    return out.done(end);
  }
  if (csi.final == 't') {
    if (csi.param(0, 0) == 8 && csi.count == 3)
      out.add(DecodedKind::WINDOW_SIZE, 0, csi.param(1, 0), csi.param(2, 0));
    return out.done(end);
  }
  if ((csi.final == 'I' || csi.final == 'O') && csi.count == 0) {
    out.add(DecodedKind::FOCUS);
    return out.done(end);
  }
  // rxvt's Shift-arrows: Shift leaves the cursor keys alone.
  if (csi.final >= 'a' && csi.final <= 'd' && csi.count == 0) {
    out.key(named_key(config, letter_key(static_cast<uint8_t>(csi.final - 0x20)), extra_mods));
    return out.done(end);
  }
  // CSI 1;m X. Only 1 (or nothing) can stand first: CSI 3;5R is a cursor
  // report, never a key.
  Named key = letter_key(csi.final);
  if (key != Named::NONE && csi.param(0, 1) == 1 && csi.count <= 2 && csi.value[0][1] < 0)
    out.key(named_key(config, key, mods));
  return out.done(end);
}

// ESC [ ... : CSI, with the Linux console's ESC [ [ A..E for F1..F5.
DecodeStep decode_csi(const DecoderConfig& config, const uint8_t* bytes, size_t length, bool final,
                      size_t start, int extra_mods) {
  if (start < length && bytes[start] == '[') {
    if (start + 1 >= length) return final ? swallow(length) : swallow(0);
    uint8_t b = bytes[start + 1];
    if (b >= 'A' && b <= 'E')
      return one_key(named_key(config, static_cast<Named>(static_cast<int>(Named::F1) + (b - 'A')),
                               extra_mods),
                     start + 2);
    return swallow((b >= 0x40 && b <= 0x7E) ? start + 2 : start + 1);
  }
  Csi csi;
  CsiScan scan = scan_csi(bytes, length, start, csi);
  if (scan.state == Scan::INCOMPLETE) return final ? swallow(length) : swallow(0);
  if (scan.state == Scan::BROKEN) return swallow(scan.end);
  if (scan.state == Scan::TOO_LONG) return swallow_and_discard(scan.end, Discarding::CSI);
  if (csi.marker == 0xFF) return swallow(scan.end);
  return decode_csi_key(config, csi, scan.end, extra_mods);
}

// ESC O ... : SS3, with an optional modifier digit (ESC O 2 P) and the
// rxvt Ctrl-arrows (ESC O a..d) and the application keypad.
DecodeStep decode_ss3(const DecoderConfig& config, const uint8_t* bytes, size_t length, bool final,
                      size_t start, int extra_mods) {
  size_t i = start;
  int mods = 0;
  while (i < length && bytes[i] >= '0' && bytes[i] <= '9' && i < start + 3) {
    mods = mods * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= length) return final ? swallow(length) : swallow(0);
  uint8_t b = bytes[i];
  if (b < 0x40 || b > 0x7E) return swallow(i);
  mods = (mods > 0 ? mods - 1 : 0) | extra_mods;
  size_t end = i + 1;
  if (b >= 'a' && b <= 'd')
    return one_key(named_key(config, letter_key(static_cast<uint8_t>(b - 0x20)), mods | MOD_CTRL),
                   end);
  Named key = letter_key(b);
  if (key != Named::NONE && key != Named::BACK_TAB)
    return one_key(named_key(config, key, mods), end);
  if (mods & (MOD_ALT | MOD_CTRL | MOD_FOREIGN)) return swallow(end);
  // The application keypad: digits and operators with the pad's scan codes.
  static constexpr char PAD_FINALS[] = "pqrstuvwxynMkmjolX";
  static constexpr KeyCode PAD_KEYS[] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35,
                                         0x4D36, 0x4737, 0x4838, 0x4939, 0x532E, KEY_ENTER,
                                         0x4E2B, 0x4A2D, 0x372A, 0x352F, 0x332C, 0x0D3D};
  for (int k = 0; PAD_FINALS[k]; ++k)
    if (PAD_FINALS[k] == b) return one_key(PAD_KEYS[k], end);
  return swallow(end);
}

// Where a control string's body, from bytes[start], ends: ST (ESC \\) or
// BEL end it, CAN or SUB abandon it, another ESC ends it and starts anew.
// A string held whole waits in the input until its end is seen; the rest
// of one too long to hold is dropped as it comes, but for a last ESC,
// which waits for the byte after it.
DecodeStep end_of_string(const uint8_t* bytes, size_t length, bool final, size_t start,
                         bool dropping) {
  auto wait = [&](size_t known) {
    return dropping ? swallow_and_discard(known, Discarding::STRING) : swallow(0);
  };
  for (size_t i = start; i < length; ++i) {
    if (!dropping && i >= MAX_STRING) return swallow_and_discard(i, Discarding::STRING);
    uint8_t b = bytes[i];
    if (b == 0x07 || b == 0x18 || b == 0x1A) return swallow(i + 1);
    if (b == ESC) {
      if (i + 1 >= length) return final ? swallow(length) : wait(i);
      return swallow(bytes[i + 1] == '\\' ? i + 2 : i);
    }
  }
  return final ? swallow(length) : wait(length);
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC): swallowed to their end.
DecodeStep decode_string(const uint8_t* bytes, size_t length, bool final) {
  return end_of_string(bytes, length, final, 2, false);
}

// The rest of a sequence too long to hold, dropped to its end. A CSI ends
// at its final byte, or before a byte that cannot be in it. Nothing
// consumed and nothing left to drop: the sequence ended just before.
DecodeStep continue_discarding(Discarding what, const uint8_t* bytes, size_t length, bool final) {
  if (what == Discarding::STRING) return end_of_string(bytes, length, final, 0, true);
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    if (b >= 0x40 && b <= 0x7E) return swallow(i + 1);
    if (b < 0x20 || b > 0x7E) return swallow(i);
  }
  return swallow_and_discard(length, Discarding::CSI);
}

// ESC ESC ...: Alt with a whole sequence (rxvt's Alt-F1 is ESC ESC [ 11 ~).
// An ESC before anything else is a lone Esc of its own.
DecodeStep decode_alt_sequence(const DecoderConfig& config, const uint8_t* bytes, size_t length,
                               bool final) {
  if (length < 3) return final ? one_key(KEY_ESC, 1) : swallow(0);
  uint8_t kind = bytes[2];
  if (kind != '[' && kind != 'O') return one_key(KEY_ESC, 1);
  if (length < 4 && !final) return swallow(0);
  if (length < 4) return one_key(KEY_ESC, 1);  // ESC then Alt-[ or Alt-O
  DecodeStep inner = kind == '[' ? decode_csi(config, bytes, length, final, 3, MOD_ALT)
                                 : decode_ss3(config, bytes, length, final, 3, MOD_ALT);
  if (inner.consumed == 0) return inner;
  // Replies and pastes never come Alt-prefixed: the ESC before one was
  // typed on its own.
  for (int i = 0; i < inner.count; ++i)
    if (inner.events[i].kind != DecodedKind::KEY) return one_key(KEY_ESC, 1);
  return inner;
}

DecodeStep decode_escape(const DecoderConfig& config, const uint8_t* bytes, size_t length,
                         bool final) {
  if (length < 2) return final ? one_key(KEY_ESC, 1) : swallow(0);
  uint8_t b = bytes[1];
  switch (b) {
    case '[':
      if (length < 3) return final ? swallow(2) : swallow(0);  // Alt-[ is not reported
      return decode_csi(config, bytes, length, final, 2, 0);
    case 'O':
      if (length < 3) return final ? one_key(alt_key('o'), 2) : swallow(0);
      return decode_ss3(config, bytes, length, final, 2, 0);
    case ']':
    case 'P':
    case '_':
      if (length < 3 && final) return one_key(alt_key(b), 2);
      return decode_string(bytes, length, final);
    case ESC: return decode_alt_sequence(config, bytes, length, final);
    case 0x09: return one_key(KEY_BACK_TAB, 2);  // the Linux console's Shift-Tab
    default: break;
  }
  // kitty reports Alt in its own sequences, so ESC and a key are two keys.
  if (config.kitty_keyboard) return one_key(KEY_ESC, 1);
  if (b >= 0x20 && b < 0x7F) return one_key(alt_key(b), 2);
  if (b < 0x20 || b == 0x7F) return swallow(2);  // Alt with a control key
  return one_key(KEY_ESC, 1);                    // a lone Esc, then a character of its own
}

// Which BIOS key words exist: built once from the same tables.
struct KeyWordSet {
  uint8_t bits[8192] = {};
  constexpr void add(KeyCode k) {
    bits[k >> 3] = static_cast<uint8_t>(bits[k >> 3] | (1 << (k & 7)));
  }
  constexpr bool has(KeyCode k) const { return bits[k >> 3] & (1 << (k & 7)); }
};

constexpr KeyWordSet build_key_words() {
  KeyWordSet set;
  set.add(0x0000);                                                   // Ctrl-Break
  for (int c = 1; c < 0x100; ++c) set.add(static_cast<KeyCode>(c));  // Alt with the keypad
  for (int c = 0x20; c < 0x7F; ++c) set.add(static_cast<KeyCode>((ASCII_SCAN[c - 0x20] << 8) | c));
  for (int c = 'a'; c <= 'z'; ++c) {
    set.add(static_cast<KeyCode>((ASCII_SCAN[c - 0x20] << 8) | (c - 'a' + 1)));  // Ctrl
    set.add(static_cast<KeyCode>(ASCII_SCAN[c - 0x20] << 8));                    // Alt
  }
  const KeyCode singles[] = {KEY_ESC, KEY_ENTER, KEY_CTRL_ENTER, KEY_TAB, KEY_BACK_TAB,
                             KEY_BACKSPACE, KEY_CTRL_BACKSPACE, 0x1A1B, 0x2B1C, 0x1B1D, 0x071E,
                             0x0C1F, 0x0300, 0x3920, KEY_ALT_ALONE,
                             // the keypad's characters
                             0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838,
                             0x4939, 0x532E, 0x372A, 0x4A2D, 0x4E2B};
  for (KeyCode k : singles) set.add(k);
  for (int s = 0x3B; s <= 0x44; ++s) set.add(static_cast<KeyCode>(s << 8));  // F1..F10
  for (int s = 0x47; s <= 0x53; ++s)
    if (s != 0x4A && s != 0x4C && s != 0x4E) set.add(static_cast<KeyCode>(s << 8));
  for (int s = 0x54; s <= 0x84; ++s)
    if (s != 0x72)
      set.add(static_cast<KeyCode>(s << 8));  // Shift/Ctrl/Alt F, Ctrl keys, Alt digits
  return set;
}

constexpr KeyWordSet KEY_WORDS = build_key_words();

}  // namespace

DecodeStep decode_key(const DecoderConfig& config, const DecoderState& state, const uint8_t* bytes,
                      size_t length, bool final) {
  if (length == 0) {
    DecodeStep step = swallow(0);
    step.state = state;
    return step;
  }
  if (state.discarding != Discarding::NOTHING) {
    DecodeStep step = continue_discarding(state.discarding, bytes, length, final);
    if (step.consumed > 0 || step.state.discarding != Discarding::NOTHING) return step;
  }
  return decode_key(config, bytes, length, final);
}

DecodeStep decode_key(const DecoderConfig& config, const uint8_t* bytes, size_t length,
                      bool final) {
  if (length == 0) return swallow(0);
  uint8_t b = bytes[0];
  if (b == ESC) return decode_escape(config, bytes, length, final);
  if (b < 0x20 || b == 0x7F) return one_key(control_byte_key(config, b), 1);
  if (b < 0x80) return one_key(ascii_key(b), 1);
  return decode_utf8(bytes, length, final);
}

bool is_pc_key_word(KeyCode key) { return KEY_WORDS.has(key); }
