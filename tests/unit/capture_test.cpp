// Captures in-process: the recorder's frames and delays read back from the GIF it
// writes (giflib), the frames against the renderer, and the .ANS export read back by
// the converter and by a reader that wraps the way ANSI.SYS did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ansi_convert.h"
#include "ansi_export.h"
#include "capture_frame.h"
#include "crunch_reference.h"
#include "display_timing.h"
#include "gif_decode.h"
#include "key_script.h"
#include "program_runner.h"
#include "screen_recorder.h"
#include "screen_render.h"
#include "vga.h"

namespace {

constexpr uint64_t kFrame = timing::kTicksPerFrame;
constexpr uint64_t kHz = timing::kDotClockHz;

std::unique_ptr<VgaState> GraphicsVga() {
  auto vga = std::make_unique<VgaState>();
  std::memset(vga.get(), 0, sizeof(VgaState));
  vga->mode = VideoMode::Graphics320x200;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) vga->dac[i][k] = static_cast<uint8_t>((i * (k + 1) * 7) & 63);
  return vga;
}

std::unique_ptr<VgaState> TextVga() {
  auto vga = GraphicsVga();
  vga->mode = VideoMode::Text80x25;
  for (int i = 0; i < 16; ++i) vga->attributePalette[i] = static_cast<uint8_t>(i);
  vga->cursorDisabled = true;
  for (uint32_t i = 0; i < kTextPageSize; i += 2) {
    vga->text[i] = static_cast<uint8_t>('A' + i % 26);
    vga->text[i + 1] = 0x1E;
  }
  return vga;
}

// A picture of its own for every k.
void Draw(VgaState* vga, int k) {
  for (uint32_t i = 0; i < kGraphicsVisibleSize; ++i) vga->graphics[i] = static_cast<uint8_t>((i / 320 + i % 320 + k * 3) & 0xFF);
}

// The recorder driven the way the headless host drives it: the program changes the
// picture at `changes[i]` (machine time), and time passes to the next change.
struct Session {
  TempDir dir;
  std::unique_ptr<VgaState> vga = GraphicsVga();
  ScreenRecorder recorder;
  uint64_t now = 0;

  std::string Path(const std::string& name) { return dir / name; }
  void Start(const std::string& name, uint64_t at, int scale = 1) {
    now = at;
    ASSERT_TRUE(recorder.Start(Path(name), scale, [this, name] { return Path("next-" + name); }, *vga, now));
  }
  void PassTo(uint64_t t) {
    recorder.PassTime(*vga, now, t);
    now = t;
  }
};

long HundredthsOf(uint64_t ticks) { return static_cast<long>((ticks * 100 + kHz / 2) / kHz); }

TEST(Recorder, ThirtyFiveFramesASecondPlayAtThirtyFive) {
  Session s;
  const uint64_t period = kHz / 35;  // the pace boardad keeps
  const uint64_t start = 3 * kFrame + 1234;
  Draw(s.vga.get(), 0);
  s.Start("ad.gif", start);
  // 885 ticks a frame more than two display frames: in 120 frames the draws do not
  // drift past a display frame's start, so each picture is up for exactly two.
  const int changes = 120;
  for (int k = 1; k <= changes; ++k) {
    s.PassTo(start + static_cast<uint64_t>(k) * period);
    Draw(s.vga.get(), k);
  }
  uint64_t stop = start + static_cast<uint64_t>(changes) * period + 3 * kFrame;
  s.PassTo(stop);
  ASSERT_TRUE(s.recorder.Stop(stop));

  DecodedGif gif = DecodeGif(s.Path("ad.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(320, gif.width);
  EXPECT_EQ(200, gif.height);
  EXPECT_EQ(0, gif.loops);
  // Every picture is up for two display frames or more, so each is a frame.
  ASSERT_EQ(static_cast<size_t>(changes + 1), gif.frames.size());
  // The delays add up to the machine time within half a hundredth...
  EXPECT_EQ(HundredthsOf(stop - start), gif.TotalDelay());
  // ... and the ones between changes carry their remainders: 2.857 hundredths each.
  int twos = 0, threes = 0;
  for (size_t i = 1; i + 1 < gif.frames.size(); ++i) {
    int d = gif.frames[i].delay;
    ASSERT_TRUE(d == 2 || d == 3) << "frame " << i << ": " << d;
    (d == 2 ? twos : threes)++;
  }
  EXPECT_NEAR(35.0, (twos + threes) * 100.0 / (2 * twos + 3 * threes), 0.3);
  for (size_t i = 1; i < gif.frames.size(); ++i) ASSERT_NE(gif.frames[i].pixels, gif.frames[i - 1].pixels) << i;
  EXPECT_EQ(s.recorder.frames(), gif.frames.size());
}

// Frames as the recorder sees them: the picture taken straight from the VGA state.
std::vector<uint32_t> Expected(const VgaState& vga, uint64_t now) {
  static ScreenImage image;
  RenderScreen(vga, now, &image);
  return std::vector<uint32_t>(image.pixels, image.pixels + image.width * image.height);
}

TEST(Recorder, NoFrameIsShorterThanTwoHundredthsAndTheTimeStaysRight) {
  // A change at every display frame (a fade's pace, 1.43 hundredths each).
  Session s;
  Draw(s.vga.get(), 0);
  s.Start("fast.gif", 0);
  for (int k = 1; k <= 64; ++k) {
    s.PassTo(static_cast<uint64_t>(k) * kFrame);
    Draw(s.vga.get(), k);
  }
  std::vector<uint32_t> last = Expected(*s.vga, s.now);
  uint64_t stop = 70 * kFrame;
  s.PassTo(stop);
  ASSERT_TRUE(s.recorder.Stop(stop));
  DecodedGif gif = DecodeGif(s.Path("fast.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  for (size_t i = 0; i < gif.frames.size(); ++i) EXPECT_GE(gif.frames[i].delay, 2) << "frame " << i;
  EXPECT_EQ(HundredthsOf(stop), gif.TotalDelay());
  EXPECT_GT(gif.frames.size(), 25u);
  EXPECT_LT(gif.frames.size(), 50u);
  // The picture the changes ended on is the one that stays.
  EXPECT_EQ(last, gif.frames.back().pixels);
}

TEST(Recorder, TheFirstFrameIsThePictureAtTheStartEvenWhenItChangesAtOnce) {
  Session s;
  Draw(s.vga.get(), 0);
  std::vector<uint32_t> first = Expected(*s.vga, 0);
  s.Start("start.gif", kFrame - 1000);  // the next display frame begins 40 µs later
  Draw(s.vga.get(), 1);
  std::vector<uint32_t> second = Expected(*s.vga, 0);
  s.PassTo(10 * kFrame);
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif gif = DecodeGif(s.Path("start.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(2u, gif.frames.size());
  EXPECT_EQ(first, gif.frames[0].pixels);
  EXPECT_EQ(2, gif.frames[0].delay);
  EXPECT_EQ(second, gif.frames[1].pixels);
  EXPECT_EQ(HundredthsOf(9 * kFrame + 1000), gif.TotalDelay());
}

TEST(Recorder, APictureUpTooBrieflyAtTheEndGivesItsTimeToTheOneBefore) {
  Session s;
  Draw(s.vga.get(), 0);
  s.Start("end.gif", 0);
  s.PassTo(20 * kFrame - 10);
  Draw(s.vga.get(), 1);
  s.PassTo(20 * kFrame + 5000);  // the new picture shows for 0.2 ms
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif gif = DecodeGif(s.Path("end.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(1u, gif.frames.size());
  EXPECT_EQ(HundredthsOf(s.now), gif.frames[0].delay);
}

TEST(Recorder, WhatDoesNotShowMakesNoFrame) {
  Session s;
  Draw(s.vga.get(), 0);
  s.Start("still.gif", 0);
  s.PassTo(5 * kFrame);
  s.vga->graphics[64'000] ^= 0xFF;  // past the visible 64,000 bytes
  s.PassTo(10 * kFrame);
  Draw(s.vga.get(), 0);  // the same picture drawn again
  std::memcpy(s.vga->text, "changed", 7);  // the text page does not show in mode 13h
  s.PassTo(15 * kFrame);
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif gif = DecodeGif(s.Path("still.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(1u, gif.frames.size());
  EXPECT_EQ(HundredthsOf(15 * kFrame), gif.frames[0].delay);
}

TEST(Recorder, AChangeThatLeavesThePictureAsItWasMakesNoFrame) {
  // The cursor moves while it is switched off: the VGA changed, the picture did not.
  Session s;
  s.vga = TextVga();
  s.Start("cursor.gif", 0);
  s.PassTo(5 * kFrame);
  s.vga->cursorOffset = 500;
  s.PassTo(10 * kFrame);
  s.vga->text[0] = 'Z';  // and this one shows
  s.PassTo(15 * kFrame);
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif gif = DecodeGif(s.Path("cursor.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(2u, gif.frames.size());
  EXPECT_EQ(HundredthsOf(11 * kFrame), gif.frames[0].delay);
  // The second frame writes inside the changed cell only, on the same 16 colours.
  EXPECT_LE(gif.frames[1].left + gif.frames[1].width, 9);
  EXPECT_LE(gif.frames[1].top + gif.frames[1].height, 16);
  for (const DecodedGifFrame& f : gif.frames) EXPECT_EQ(0, f.indicesPastTable);
}

TEST(Recorder, AFadeCarriesAPalettePerFrame) {
  Session s;
  Draw(s.vga.get(), 0);
  for (int i = 0; i < 256; ++i) s.vga->dac[i][0] = s.vga->dac[i][1] = s.vga->dac[i][2] = 63;
  s.Start("fade.gif", 0);
  // Every second display frame a step down; the framebuffer stays as it is.
  for (int step = 1; step <= 63; ++step) {
    s.PassTo(static_cast<uint64_t>(2 * step) * kFrame);
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k) --s.vga->dac[i][k];
  }
  s.PassTo(140 * kFrame);
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif gif = DecodeGif(s.Path("fade.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(64u, gif.frames.size());
  EXPECT_FALSE(gif.frames[0].localPalette);
  for (size_t i = 1; i < gif.frames.size(); ++i) {
    const DecodedGifFrame& f = gif.frames[i];
    ASSERT_TRUE(f.localPalette) << i;
    // The whole picture is written again in its new colours.
    EXPECT_EQ(320, f.width);
    EXPECT_EQ(200, f.height);
    uint8_t level = ExpandDacComponent(static_cast<uint8_t>(63 - i));
    EXPECT_EQ(0xFF000000u | level << 16 | level << 8 | level, f.pixels[1000]) << i;
  }
  EXPECT_EQ(0xFF000000u, gif.frames.back().pixels[0]);
}

TEST(Recorder, AnotherVideoModeGoesOnInTheNextFile) {
  Session s;
  Draw(s.vga.get(), 0);
  s.Start("modes.gif", 0);
  s.PassTo(10 * kFrame + 7);
  std::unique_ptr<VgaState> text = TextVga();
  std::memcpy(s.vga.get(), text.get(), sizeof(VgaState));
  std::vector<uint32_t> textPicture = Expected(*s.vga, 0);
  s.PassTo(30 * kFrame);
  ASSERT_TRUE(s.recorder.Stop(s.now));
  DecodedGif first = DecodeGif(s.Path("modes.gif"));
  DecodedGif second = DecodeGif(s.Path("next-modes.gif"));
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(320, first.width);
  ASSERT_EQ(1u, first.frames.size());
  EXPECT_EQ(HundredthsOf(11 * kFrame), first.TotalDelay());
  EXPECT_EQ(720, second.width);
  EXPECT_EQ(400, second.height);
  ASSERT_EQ(1u, second.frames.size());
  EXPECT_EQ(textPicture, second.frames[0].pixels);
  EXPECT_EQ(0, second.frames[0].indicesPastTable);
  EXPECT_EQ(HundredthsOf(19 * kFrame), second.TotalDelay());
}

TEST(Recorder, AStillPictureLongerThanAFrameCanHoldIsSplit) {
  Session s;
  Draw(s.vga.get(), 0);
  s.Start("long.gif", 0);
  uint64_t stop = 700 * kHz;  // 70,000 hundredths
  s.PassTo(stop);
  ASSERT_TRUE(s.recorder.Stop(stop));
  DecodedGif gif = DecodeGif(s.Path("long.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(2u, gif.frames.size());
  EXPECT_EQ(65535, gif.frames[0].delay);
  EXPECT_EQ(70000, gif.TotalDelay());
  EXPECT_EQ(gif.frames[0].pixels, gif.frames[1].pixels);
}

TEST(Recorder, AFileThatCannotBeMadeIsNoRecording) {
  TempDir dir;
  std::unique_ptr<VgaState> vga = GraphicsVga();
  ScreenRecorder recorder;
  EXPECT_FALSE(recorder.Start(dir / "missing/x.gif", 1, nullptr, *vga, 0));
  EXPECT_FALSE(recorder.Recording());
  EXPECT_FALSE(recorder.Stop(kFrame));
}

// The frame in text mode, blinking and with the cursor, and doubled: the renderer's
// picture, on the 16 text colours.
TEST(CaptureFrame, TextModeIsTheRenderersPictureOnItsSixteenColours) {
  std::unique_ptr<VgaState> vga = TextVga();
  vga->text[1] = 0x9C;  // blinking
  vga->text[3] = 0x4F;
  vga->text[4] = 0xDB;  // a line-drawing glyph
  vga->cursorDisabled = false;
  vga->cursorOffset = 81;
  vga->cursorStartLine = 13;
  vga->cursorEndLine = 14;
  vga->dac[5][0] = vga->dac[2][0];  // two text colours alike
  vga->dac[5][1] = vga->dac[2][1];
  vga->dac[5][2] = vga->dac[2][2];
  for (uint64_t now : {uint64_t{0}, 8 * kFrame, 16 * kFrame}) {
    std::vector<uint32_t> expected = Expected(*vga, now);
    for (int scale : {1, 2}) {
      CaptureFrame frame;
      TakeCaptureFrame(*vga, now, scale, &frame);
      ASSERT_EQ(720 * scale, frame.width);
      ASSERT_EQ(400 * scale, frame.height);
      ASSERT_EQ(48u, frame.palette.size());
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          size_t i = frame.pixels[static_cast<size_t>(y * frame.width + x)];
          ASSERT_LT(i, 16u);
          uint32_t rgb = 0xFF000000u | frame.palette[i * 3] << 16 | frame.palette[i * 3 + 1] << 8 | frame.palette[i * 3 + 2];
          ASSERT_EQ(expected[static_cast<size_t>((y / scale) * 720 + x / scale)], rgb)
              << "at " << x << "," << y << ", scale " << scale << ", time " << now;
        }
    }
  }
}

TEST(CaptureFrame, ModeThirteenIsTheFramebufferOnTheDac) {
  std::unique_ptr<VgaState> vga = GraphicsVga();
  Draw(vga.get(), 5);
  std::vector<uint32_t> expected = Expected(*vga, 0);
  CaptureFrame frame;
  TakeCaptureFrame(*vga, 0, 2, &frame);
  ASSERT_EQ(640, frame.width);
  ASSERT_EQ(400, frame.height);
  ASSERT_EQ(768u, frame.palette.size());
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t i = frame.pixels[static_cast<size_t>(y * 640 + x)];
      ASSERT_EQ(vga->graphics[(y / 2) * 320 + x / 2], i);
      uint32_t rgb = 0xFF000000u | frame.palette[i * 3] << 16 | frame.palette[i * 3 + 1] << 8 | frame.palette[i * 3 + 2];
      ASSERT_EQ(expected[static_cast<size_t>((y / 2) * 320 + x / 2)], rgb);
    }
}

// ---- .ANS export ----

using Page = std::vector<uint8_t>;  // 4000 bytes

Page Blank() { return Page(kTextPageSize, 0); }
void Put(Page* p, int row, int col, uint8_t ch, uint8_t attr) {
  (*p)[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2)] = ch;
  (*p)[static_cast<size_t>(((row - 1) * 80 + col - 1) * 2 + 1)] = attr;
}
void FillRow(Page* p, int row, int cols, uint8_t ch, uint8_t attr) {
  for (int c = 1; c <= cols; ++c) Put(p, row, c, ch, attr);
}

// The converter reads the file back (with every attribute kept), decoded onto a black
// page.
Page ThroughConverter(const std::string& file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  ansi::ConvertOptions options;
  options.exactAttributes = true;
  ansi::Conversion conv = ansi::ConvertAnsi(bytes, options);
  EXPECT_FALSE(conv.Failed());
  for (const auto& d : conv.diagnostics) ADD_FAILURE() << ansi::FormatDiagnostic("export", d);
  Page page = Blank();
  crunch_reference::Decode(conv.bytes.data(), conv.bytes.size(), 1, page.data());
  return page;
}

// A reader as ANSI.SYS and the scene's viewers were: writing column 80 moves the cursor
// to the next row at once, so a line end after a full row would leave a row empty.
Page ThroughWrappingReader(const std::string& file) {
  static const int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Page page = Blank();
  int row = 0, col = 0, fg = 7, bg = 0;
  bool bold = false, blink = false;
  for (size_t i = 0; i < file.size() && file[i] != '\x1a'; ++i) {
    uint8_t b = static_cast<uint8_t>(file[i]);
    if (b == 27 && i + 1 < file.size() && file[i + 1] == '[') {
      std::vector<int> ps{0};
      size_t j = i + 2;
      for (; j < file.size() && (std::isdigit(static_cast<unsigned char>(file[j])) || file[j] == ';'); ++j) {
        if (file[j] == ';') ps.push_back(0);
        else ps.back() = ps.back() * 10 + (file[j] - '0');
      }
      if (file[j] == 'm') {
        for (int p : ps) {
          if (p == 0) fg = 7, bg = 0, bold = blink = false;
          else if (p == 1) bold = true;
          else if (p == 5) blink = true;
          else if (p >= 30 && p <= 37) fg = kPcColour[p - 30];
          else if (p >= 40 && p <= 47) bg = kPcColour[p - 40];
        }
      } else if (file[j] == 'H') {
        row = std::max(1, ps[0]) - 1;
        col = ps.size() > 1 ? std::max(1, ps[1]) - 1 : 0;
      } else {
        ADD_FAILURE() << "unexpected sequence ending in " << file[j];
      }
      i = j;
    } else if (b == '\r') {
      col = 0;
    } else if (b == '\n') {
      ++row;
    } else {
      if (row >= 25) {
        ADD_FAILURE() << "a glyph past row 25";
        break;
      }
      Put(&page, row + 1, col + 1, b, static_cast<uint8_t>(fg | (bold ? 8 : 0) | bg << 4 | (blink ? 0x80 : 0)));
      if (++col == 80) col = 0, ++row;
    }
  }
  return page;
}

std::string CellDiffs(const Page& want, const Page& got) {
  std::string s;
  int n = 0;
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i] && n++ < 8)
      s += " row " + std::to_string(i / 160 + 1) + " col " + std::to_string(i % 160 / 2 + 1) +
           (i % 2 ? " attr " : " char ") + std::to_string(want[i]) + "->" + std::to_string(got[i]) + ";";
  return s;
}

TEST(AnsiExport, EveryCharacterAndAttributeComesBackButTheFourAnsiCannotHold) {
  Page page = Blank();
  for (int i = 0; i < 2000; ++i) {
    page[static_cast<size_t>(i * 2)] = static_cast<uint8_t>(i);
    page[static_cast<size_t>(i * 2 + 1)] = static_cast<uint8_t>(i * 37 + i / 256);
  }
  AnsiExport ansi = ExportAnsi(page.data(), "t", "20261213");
  Page want = page;
  int replaced = 0;
  for (size_t i = 0; i < want.size(); i += 2) {
    uint8_t& ch = want[i];
    if (ch == 10 || ch == 13 || ch == 26 || ch == 27) {
      ch = ch == 10 ? 8 : ch == 13 ? 14 : ch == 26 ? 16 : 17;
      ++replaced;
    }
  }
  EXPECT_EQ(replaced, ansi.replacedCells);
  Page back = ThroughConverter(ansi.bytes);
  EXPECT_EQ(want, back) << CellDiffs(want, back);
  Page wrapped = ThroughWrappingReader(ansi.bytes);
  EXPECT_EQ(want, wrapped) << CellDiffs(want, wrapped);
}

struct RowCase {
  const char* name;
  void (*make)(Page*);
};

// Where rows end: full rows wrap by themselves, black cells (0, 0) at a row's end are
// left out, and empty rows are skipped the same way for a reader whose cursor waits at
// column 80 (the converter) and one whose cursor has already wrapped.
const RowCase kRowCases[] = {
    {"full rows one after another", [](Page* p) { for (int r = 1; r <= 25; ++r) FillRow(p, r, 80, static_cast<uint8_t>('a' + r), 0x17); }},
    {"an empty row after a full one",
     [](Page* p) { FillRow(p, 1, 80, 'x', 0x07); FillRow(p, 3, 80, 'y', 0x70); FillRow(p, 4, 10, 'z', 0x0E); }},
    {"empty rows at the top and a full last row", [](Page* p) { FillRow(p, 4, 5, 'q', 0x2F); FillRow(p, 25, 80, 'w', 0x8C); }},
    {"short rows and black cells inside them",
     [](Page* p) {
       FillRow(p, 2, 79, 'k', 0x03);
       Put(p, 2, 40, 0, 0);
       FillRow(p, 3, 80, 'm', 0x0B);
       Put(p, 3, 79, 0, 0);
       Put(p, 3, 80, 0, 0);
       FillRow(p, 5, 80, 0, 0x10);  // character 0 on blue: written
     }},
    {"bright and blink turned off again",
     [](Page* p) {
       Put(p, 1, 1, 'a', 0x8F);
       Put(p, 1, 2, 'b', 0x07);
       Put(p, 1, 3, 'c', 0x0F);
       Put(p, 1, 4, 'd', 0x87);
       Put(p, 1, 5, 'e', 0x01);
       Put(p, 1, 6, ' ', 0x71);
     }},
    {"a page the BIOS cleared", [](Page* p) { for (int r = 1; r <= 25; ++r) FillRow(p, r, 80, ' ', 0x07); }},
    {"nothing", [](Page*) {}},
};

TEST(AnsiExport, RowsEndWhereEveryReaderPutsThem) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    Page page = Blank();
    c.make(&page);
    AnsiExport ansi = ExportAnsi(page.data(), "", "");
    EXPECT_EQ(0, ansi.replacedCells);
    if (std::count(page.begin(), page.end(), 0) != static_cast<long>(page.size())) {
      Page back = ThroughConverter(ansi.bytes);
      EXPECT_EQ(page, back) << CellDiffs(page, back);
    }
    Page wrapped = ThroughWrappingReader(ansi.bytes);
    EXPECT_EQ(page, wrapped) << CellDiffs(page, wrapped);
  }
}

TEST(AnsiExport, TheSauceRecordDescribesAnEightyByTwentyFiveVgaScreen) {
  Page page = Blank();
  FillRow(&page, 1, 80, 'x', 0x9F);
  AnsiExport ansi = ExportAnsi(page.data(), "applicant", "20261213");
  const std::string& f = ansi.bytes;
  ASSERT_GE(f.size(), 129u);
  std::string record = f.substr(f.size() - 128);
  EXPECT_EQ('\x1a', f[f.size() - 129]);
  EXPECT_EQ("SAUCE00", record.substr(0, 7));
  EXPECT_EQ("applicant" + std::string(26, ' '), record.substr(7, 35));
  EXPECT_EQ(std::string(40, ' '), record.substr(42, 40));  // author, group
  EXPECT_EQ("20261213", record.substr(82, 8));
  auto le = [&](size_t at, int n) {
    unsigned v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(record[at + static_cast<size_t>(k)]);
    return v;
  };
  EXPECT_EQ(f.size() - 129, le(90, 4));  // the art's size
  EXPECT_EQ(1u, le(94, 1));              // character data
  EXPECT_EQ(1u, le(95, 1));              // ANSi
  EXPECT_EQ(80u, le(96, 2));
  EXPECT_EQ(25u, le(98, 2));
  EXPECT_EQ(0u, le(104, 1));             // no comments
  EXPECT_EQ(0x0Cu, le(105, 1));          // no iCE colours, 9-pixel letters, legacy aspect
  EXPECT_EQ(std::string("IBM VGA") + std::string(15, '\0'), record.substr(106, 22));
  // The converter reads the record as such: no iCE colours, so bit 7 blinks.
  size_t artLength = 0;
  std::vector<uint8_t> bytes(f.begin(), f.end());
  ansi::Sauce sauce = ansi::ReadSauce(bytes, &artLength);
  EXPECT_TRUE(sauce.present);
  EXPECT_FALSE(sauce.iceColours);
  EXPECT_EQ(80, sauce.width);
  EXPECT_EQ(f.size() - 129, artLength);
}

// ---- script lines ----

TEST(CaptureScriptLines, RecordAndAns) {
  struct Case {
    const char* line;
    bool ok;
    ScriptOp op;
    const char* path;
    int scale;
  };
  const Case cases[] = {
      {"record ad.gif", true, ScriptOp::Record, "ad.gif", 1},
      {"record ad.gif 2x", true, ScriptOp::Record, "ad.gif", 2},
      {"record  my ad.gif   4x  # comment", true, ScriptOp::Record, "my ad.gif", 4},
      {"record my box", true, ScriptOp::Record, "my box", 1},
      {"record stop", true, ScriptOp::RecordStop, "", 1},
      {"record ad.gif 5x", false, ScriptOp::Record, "", 0},
      {"record ad.gif 0x", false, ScriptOp::Record, "", 0},
      {"record 2x", false, ScriptOp::Record, "", 0},
      {"record", false, ScriptOp::Record, "", 0},
      {"ans page.ans", true, ScriptOp::Ans, "page.ans", 1},
      {"ans", false, ScriptOp::Ans, "", 0},
      {"at-exit ans end.ans", true, ScriptOp::AtExitAns, "end.ans", 1},
      {"at-exit record x.gif", false, ScriptOp::Record, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ScriptLine> lines;
    std::string error;
    std::string text = c.line;
    bool ok = ParseScript(text.data(), text.size(), &lines, &error);
    ASSERT_EQ(c.ok, ok) << error;
    if (!ok) {
      EXPECT_NE(std::string::npos, error.find("line 1")) << error;
      continue;
    }
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(c.op, lines[0].op);
    EXPECT_EQ(c.path, lines[0].path);
    if (c.op == ScriptOp::Record) {
      EXPECT_EQ(c.scale, lines[0].scale);
    }
  }
}

}  // namespace
