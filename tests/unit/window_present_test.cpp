// The window's picture: the 4:3 geometry, the sharp scaler, the change tracker, and the
// presenter and host themselves on SDL's display-less video driver, read back and held
// against the headless frontend's renderer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "bios_keyboard.h"
#include "bios_video.h"
#include "display_timing.h"
#include "dos_runtime.h"
#include "headless_host.h"
#include "host.h"
#include "machine.h"
#include "machine_speed.h"
#include "screen_render.h"
#include "presenter.h"
#include "scaler.h"
#include "screen_tracker.h"
#include "window_host_internal.h"
#include "vga.h"
#include "window_host.h"

namespace {

constexpr uint64_t kFrame = timing::kTicksPerFrame;

TEST(WindowPicture, PictureIsTheLargestCentred4To3Rectangle) {
  struct Case {
    int w, h;
    SDL_Rect r;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     // the default window
      {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 900, {0, 150, 800, 600}},   // tall: bars above and below
      {1920, 1080, {240, 0, 1440, 1080}},
      {1001, 750, {0, 0, 1000, 750}},
      {321, 240, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    SDL_Rect r = PictureRect(c.w, c.h);
    EXPECT_TRUE(SDL_RectEquals(&r, &c.r)) << c.w << "x" << c.h << " gave " << r.x << "," << r.y << " " << r.w << "x"
                                          << r.h;
  }
}

// Over an axis, each source pixel must get exactly the share of the output that its
// width stands for, and every output pixel at most two neighbours.
TEST(WindowPicture, ScalerTapsShareTheOutputByArea) {
  struct Axis {
    int source, output;
  } axes[] = {{320, 960}, {200, 720}, {720, 960}, {400, 720}, {320, 1440}, {400, 1080}, {720, 720}, {200, 601}};
  for (const Axis& a : axes) {
    std::vector<PictureScaler::Tap> taps = PictureScaler::Taps(a.source, a.output);
    ASSERT_EQ(static_cast<size_t>(a.output), taps.size());
    std::vector<double> share(static_cast<size_t>(a.source), 0.0);
    for (const PictureScaler::Tap& t : taps) {
      ASSERT_GE(t.index, 0);
      ASSERT_LT(t.index, a.source);
      ASSERT_GE(t.weight, 0);
      ASSERT_LE(t.weight, 256);
      if (t.weight) {
        ASSERT_LT(t.index + 1, a.source);
      }
      share[static_cast<size_t>(t.index)] += (256 - t.weight) / 256.0;
      if (t.weight) share[static_cast<size_t>(t.index) + 1] += t.weight / 256.0;
    }
    const double expected = static_cast<double>(a.output) / a.source;
    for (int s = 0; s < a.source; ++s)
      EXPECT_NEAR(expected, share[static_cast<size_t>(s)], 0.01) << a.source << "->" << a.output << " pixel " << s;
    // Monotonic: pixels keep their order.
    for (size_t i = 1; i < taps.size(); ++i) EXPECT_LE(taps[i - 1].index, taps[i].index);
  }
  // A whole-number factor is plain pixel repetition.
  for (const PictureScaler::Tap& t : PictureScaler::Taps(320, 960)) EXPECT_EQ(0, t.weight);
}

ScreenImage* NewImage(int w, int h, uint32_t fill) {
  static ScreenImage images[4];
  static int next = 0;
  ScreenImage* im = &images[next++ % 4];
  im->width = w;
  im->height = h;
  for (int i = 0; i < w * h; ++i) im->pixels[i] = fill;
  return im;
}

// The scaled picture equals the taps applied one pixel at a time: across the row first,
// then between the two rows, each blend rounding (a*(256-w) + b*w + 128) >> 8.
uint32_t ReferenceBlend(uint32_t a, uint32_t b, int w) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * static_cast<uint32_t>(256 - w) + cb * static_cast<uint32_t>(w) + 128) >> 8) << shift;
  }
  return out;
}

TEST(WindowPicture, ScaledPictureIsTheTapsPixelByPixel) {
  struct Size {
    int w, h, outW, outH;
  } sizes[] = {{320, 200, 960, 720}, {720, 400, 960, 720}, {320, 200, 1280, 960}, {720, 400, 1013, 760}};
  uint32_t seed = 12345;
  for (const Size& z : sizes) {
    ScreenImage* im = NewImage(z.w, z.h, 0);
    for (int i = 0; i < z.w * z.h; ++i) {
      seed = seed * 1103515245u + 12345u;
      im->pixels[i] = 0xFF000000u | (seed >> 8);
    }
    PictureScaler s;
    int first, end;
    s.Update(*im, z.outW, z.outH, &first, &end);
    auto tx = PictureScaler::Taps(z.w, z.outW);
    auto ty = PictureScaler::Taps(z.h, z.outH);
    auto across = [&](int row, int x) {
      const PictureScaler::Tap& t = tx[static_cast<size_t>(x)];
      const uint32_t* src = im->pixels + row * z.w;
      return t.weight ? ReferenceBlend(src[t.index], src[t.index + 1], t.weight) : src[t.index];
    };
    for (int y = 0; y < z.outH; ++y) {
      const PictureScaler::Tap& t = ty[static_cast<size_t>(y)];
      for (int x = 0; x < z.outW; ++x) {
        uint32_t a = across(t.index, x);
        uint32_t expected = t.weight ? ReferenceBlend(a, across(t.index + 1, x), t.weight) : a;
        ASSERT_EQ(expected, s.pixels()[y * z.outW + x]) << z.w << "x" << z.h << " to " << z.outW << "x" << z.outH
                                                         << " at " << x << "," << y;
      }
    }
  }
}

TEST(WindowPicture, ScalerBlendsOnlyAtEdgesAndRedoesOnlyChangedRows) {
  ScreenImage* im = NewImage(320, 200, 0xFF000000u);
  // A white pixel at (10, 20) in black.
  im->pixels[20 * 320 + 10] = 0xFFFFFFFFu;
  PictureScaler s;
  int first, end;
  s.Update(*im, 960, 720, &first, &end);
  EXPECT_EQ(0, first);
  EXPECT_EQ(720, end);
  // 3 output columns a pixel; rows 72..75.6 of 720: 72-74 fully white, 75 partly.
  auto at = [&](int x, int y) { return s.pixels()[y * 960 + x]; };
  for (int y = 72; y < 75; ++y)
    for (int x = 30; x < 33; ++x) EXPECT_EQ(0xFFFFFFFFu, at(x, y)) << x << "," << y;
  uint32_t edge = at(31, 75);
  EXPECT_GT(edge & 0xFF, 0u);
  EXPECT_LT(edge & 0xFF, 0xFFu);
  EXPECT_EQ(0xFF000000u, at(29, 73));
  EXPECT_EQ(0xFF000000u, at(33, 73));
  EXPECT_EQ(0xFF000000u, at(31, 71));
  EXPECT_EQ(0xFF000000u, at(31, 76));

  // Nothing changed: nothing to upload.
  s.Update(*im, 960, 720, &first, &end);
  EXPECT_EQ(first, end);
  // One source row changes: only the output rows that show it.
  im->pixels[100 * 320 + 5] = 0xFF0000FFu;
  s.Update(*im, 960, 720, &first, &end);
  EXPECT_EQ(360, first);  // 100 * 3.6
  EXPECT_EQ(364, end);    // up to 101 * 3.6 = 363.6
  EXPECT_EQ(0xFF0000FFu, at(16, 361));
}

// A text screen with every attribute feature, and a 256-colour one with its palette.
void MakeTextState() {
  BiosSetVideoMode(0x03);
  for (uint32_t i = 0; i < kTextColumns * kTextRows; ++i) {
    Vga.text[i * 2] = static_cast<uint8_t>(i * 7);
    Vga.text[i * 2 + 1] = static_cast<uint8_t>(i * 13);
  }
  Vga.text[0] = 0xC4;  // a line-drawing character that runs into the ninth column
  Vga.text[1] = 0x9E;  // blinking yellow on blue
  Vga.cursorOffset = 80 * 5 + 3;
}

void MakeGraphicsState() {
  BiosSetVideoMode(0x13);
  for (uint32_t i = 0; i < kGraphicsVisibleSize; ++i) Vga.graphics[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
  Vga.dac[200][0] = 63;
  Vga.dac[200][1] = 10;
  Vga.dac[200][2] = 1;
}

class NullHost : public Host {
 public:
  uint64_t Now() override { return now; }
  void WaitUntil(uint64_t t) override { now = std::max(now, t); }
  void ServiceInput() override {}
  void WaitForInput() override { ExitProgram(124); }
  void AtExit(int) override {}
  uint64_t now = 0;
};

class MachineOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveHost = &host_;
    ResetMachine();
  }
  void TearDown() override { ActiveHost = nullptr; }
  NullHost host_;
};

using WindowTracker = MachineOnly;

TEST_F(WindowTracker, SeesEveryVisibleChangeAndNothingElse) {
  MakeTextState();
  ScreenTracker t;
  const uint64_t now = 3 * kFrame;  // cursor and blink both in their on phase
  EXPECT_TRUE(t.Changed(Vga, now));
  t.Remember(Vga, now);
  EXPECT_FALSE(t.Changed(Vga, now));
  EXPECT_FALSE(t.Changed(Vga, now + 4 * kFrame));  // same phases
  EXPECT_TRUE(t.Changed(Vga, 8 * kFrame));          // the cursor goes off

  struct Edit {
    const char* what;
    void (*apply)();
    bool visible;
  } edits[] = {
      {"a character", [] { Vga.text[500] ^= 1; }, true},
      {"an attribute", [] { Vga.text[3999] ^= 0x10; }, true},
      {"a DAC entry", [] { Vga.dac[7][1] ^= 1; }, true},
      {"an attribute palette register", [] { Vga.attributePalette[3] ^= 1; }, true},
      {"the colour select", [] { Vga.colorSelect ^= 4; }, true},
      {"the cursor's place", [] { ++Vga.cursorOffset; }, true},
      {"the cursor's shape", [] { --Vga.cursorStartLine; }, true},
      {"the cursor switched off", [] { Vga.cursorDisabled = true; }, true},
      {"graphics memory, in text mode", [] { Vga.graphics[0] ^= 1; }, false},
      {"the DAC write index", [] { ++Vga.dacWriteIndex; }, false},
  };
  for (const Edit& e : edits) {
    MakeTextState();
    t.Remember(Vga, now);
    e.apply();
    EXPECT_EQ(e.visible, t.Changed(Vga, now)) << e.what;
  }

  MakeGraphicsState();
  EXPECT_TRUE(t.Changed(Vga, now));  // the mode
  t.Remember(Vga, now);
  EXPECT_FALSE(t.Changed(Vga, 8 * kFrame));  // no cursor or blink in mode 13h
  Vga.graphics[63999] ^= 1;
  EXPECT_TRUE(t.Changed(Vga, now));
  t.Remember(Vga, now);
  Vga.graphics[64000] ^= 1;  // past the visible part of the window
  EXPECT_FALSE(t.Changed(Vga, now));
  Vga.dac[255][2] ^= 1;
  EXPECT_TRUE(t.Changed(Vga, now));
  t.Forget();
  Vga.dac[255][2] ^= 1;
  t.Remember(Vga, now);
  t.Forget();
  EXPECT_TRUE(t.Changed(Vga, now));
}

TEST_F(WindowTracker, WakesOnlyWhenSomethingOnTheScreenBlinks) {
  MakeTextState();
  EXPECT_EQ(8 * kFrame, ScreenTracker::NextFlip(Vga, 3 * kFrame));
  EXPECT_EQ(16 * kFrame, ScreenTracker::NextFlip(Vga, 8 * kFrame));
  // No cursor, but a blinking character: still flips.
  Vga.cursorDisabled = true;
  EXPECT_EQ(16 * kFrame, ScreenTracker::NextFlip(Vga, 15 * kFrame));
  // Nothing blinks: nothing to wake for.
  for (uint32_t i = 1; i < kTextPageSize; i += 2) Vga.text[i] &= 0x7F;
  EXPECT_EQ(UINT64_MAX, ScreenTracker::NextFlip(Vga, 15 * kFrame));
  // While the blink phase flips, a screen without blinking characters stays the same.
  ScreenTracker t;
  t.Remember(Vga, 0);
  EXPECT_FALSE(t.Changed(Vga, 16 * kFrame));
  MakeGraphicsState();
  EXPECT_EQ(UINT64_MAX, ScreenTracker::NextFlip(Vga, 0));
}

// SDL without a display: windows and the software renderer exist in memory only.
class DummyVideo : public MachineOnly {
 protected:
  void SetUp() override {
    MachineOnly::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
  }
  void TearDown() override {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    MachineOnly::TearDown();
  }
};

using WindowPresenter = DummyVideo;

// Reads the whole output back and checks it against the headless renderer's image of
// the same state, scaled by the same scaler, with black bars round it.
void ExpectWindowShows(SDL_Renderer* renderer, const ScreenImage& headless, const char* what) {
  int w, h;
  ASSERT_EQ(0, SDL_GetRendererOutputSize(renderer, &w, &h));
  std::vector<uint32_t> shown(static_cast<size_t>(w) * static_cast<size_t>(h));
  ASSERT_EQ(0, SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4));
  SDL_Rect pic = PictureRect(w, h);
  PictureScaler expected;
  int first, end;
  expected.Update(headless, pic.w, pic.h, &first, &end);
  int wrong = 0, bars = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t got = shown[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] | 0xFF000000u;
      bool inside = x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h;
      if (!inside) {
        ++bars;
        if (got != 0xFF000000u) ++wrong;
        continue;
      }
      if (got != expected.pixels()[(y - pic.y) * pic.w + (x - pic.x)]) ++wrong;
    }
  }
  EXPECT_EQ(0, wrong) << what << " in a " << w << "x" << h << " output";
  EXPECT_EQ(w * h - pic.w * pic.h, bars);
}

TEST_F(WindowPresenter, ShowsTheHeadlessRenderersPixelsScaledTo4To3) {
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 960, 720, SDL_WINDOW_RESIZABLE);
  ASSERT_NE(nullptr, window) << SDL_GetError();
  std::string error;
  std::unique_ptr<Presenter> p = Presenter::Create(window, &error);
  ASSERT_NE(nullptr, p) << error;
  static ScreenImage image;

  MakeTextState();
  const uint64_t now = 5 * kFrame;
  RenderScreen(Vga, now, &image);
  p->Show(image, false);
  ExpectWindowShows(p->renderer(), image, "text");

  // A change of one cell: only its rows are redone, and the picture is right everywhere.
  Vga.text[(80 * 12 + 40) * 2] = 'X';
  RenderScreen(Vga, now, &image);
  p->Show(image, false);
  ExpectWindowShows(p->renderer(), image, "text after one cell changed");

  MakeGraphicsState();
  RenderScreen(Vga, now, &image);
  p->Show(image, false);
  ExpectWindowShows(p->renderer(), image, "mode 13h");

  // Wider and taller windows get bars.
  for (auto [w, h] : {std::pair{1100, 720}, std::pair{800, 700}}) {
    SDL_SetWindowSize(window, w, h);
    SDL_PumpEvents();
    p->Show(image, true);
    ExpectWindowShows(p->renderer(), image, "mode 13h resized");
  }
  p.reset();
  SDL_DestroyWindow(window);
}

// The host on the dummy driver: events go in through SDL's own queue.
class WindowHostTest : public MachineOnly {
 protected:
  void SetUp() override {
    MachineOnly::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    host_ = CreateWindowHost("window_test", &error);
    ASSERT_NE(nullptr, host_) << error;
    ActiveHost = host_.get();
    ResetMachine();
    MachineSetFrameRate(0);
  }
  void TearDown() override {
    ActiveHost = nullptr;
    host_.reset();
  }

  static void PushKey(SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  static void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    ASSERT_EQ(1, SDL_PushEvent(&e));
  }
  std::vector<KeyStroke> TakeKeys() {
    std::vector<KeyStroke> keys;
    while (BiosCheckKey(nullptr)) keys.push_back(BiosReadKey());
    return keys;
  }

  std::unique_ptr<Host> host_;
};

TEST_F(WindowHostTest, KeysAndTextReachTheBiosBufferOnceEach) {
  // A typed key: the key-down is silent, its text is the keystroke.
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
  PushText("A");
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false);
  // Alt+X: the host's text that some desktops send along is not typing.
  PushKey(SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
  PushText("x");
  // The desktop's own repeat is ignored, text and all.
  PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE);
  PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, true, true);
  PushKey(SDLK_b, SDL_SCANCODE_B, KMOD_NONE, true, true);
  PushText("b");
  PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, false);
  // Dead key, then the composed character with the next key.
  PushKey(SDLK_UNKNOWN, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE);
  PushKey(SDLK_e, SDL_SCANCODE_E, KMOD_NONE);
  PushText("\xC3\xA9");
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  host_->ServiceInput();
  EXPECT_EQ((std::vector<KeyStroke>{0x1E41, 0x2D00, 0x4B00, 0x0082, 0x1C0D}), TakeKeys());
  EXPECT_FALSE(BreakPending());
}

TEST_F(WindowHostTest, CtrlBreakAndClosingTheWindowEndTheProgramWith255) {
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_NONE);
  PushText("a");
  PushKey(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL);
  host_->ServiceInput();
  EXPECT_TRUE(BreakPending());
  // The BIOS empties the buffer and leaves a zero keystroke; the console acts on it.
  EXPECT_EQ(std::vector<KeyStroke>{0}, TakeKeys());
  try {
    CheckBreak();
    ADD_FAILURE() << "Ctrl+Break did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(255, e.status);
  }

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  try {
    host_->WaitForInput();
    ADD_FAILURE() << "closing the window did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(255, e.status);
  }
}

// What the program drew before it waits for a key is in the window while it waits,
// even when the frame it drew in had been presented already.
TEST_F(WindowHostTest, WhatTheProgramDrewIsShownWhileItWaits) {
  host_->ServiceInput();  // presents the text screen of power-on
  MakeGraphicsState();
  static ScreenImage image;
  RenderScreen(Vga, 0, &image);
  // A key arrives from elsewhere a while later, as a person would type it; by then the
  // window must show the drawing.
  auto typeEscape = [](Uint32, void*) -> Uint32 {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    return 0;
  };
  SDL_TimerID timer = SDL_AddTimer(100, typeEscape, host_.get());
  ASSERT_NE(0, timer) << SDL_GetError();
  host_->WaitForInput();
  ExpectWindowShows(SDL_GetRenderer(WindowOfHost(host_.get())), image, "the program's drawing");
  EXPECT_EQ(0x011B, BiosReadKey());
}

// PrintScreen: a PNG of the screen as the headless frontend writes it, under a new name.
TEST_F(WindowHostTest, PrintScreenSavesTheHeadlessPngUnderANewName) {
  char dirTemplate[] = "/tmp/window_test_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dirTemplate));
  std::filesystem::path dir = dirTemplate;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  { std::ofstream taken(dir / "window_test-0001.png"); taken << "not to be overwritten"; }

  MakeGraphicsState();
  PushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE);
  PushKey(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE);
  host_->ServiceInput();
  EXPECT_EQ(0, KeyboardCount());  // not a keystroke for the program
  ASSERT_TRUE(WriteScreenshot((dir / "headless.png").string(), host_->Now()));

  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ("not to be overwritten", bytes(dir / "window_test-0001.png"));
  std::string headless = bytes(dir / "headless.png");
  ASSERT_FALSE(headless.empty());
  EXPECT_EQ(headless, bytes(dir / "window_test-0002.png"));
  EXPECT_EQ(headless, bytes(dir / "window_test-0003.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "window_test-0004.png"));
  EXPECT_EQ("window_test-0004.png", ReserveScreenshotName("window_test"));

  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
