// Captures end to end: both programs under the headless frontend, recorded with
// `record` and exported with `ans`, the files read back as a user's tools would (giflib
// for the GIFs, ans2crunch for the .ANS files) and held against the screenshots and
// page dumps of the same moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "crunch_reference.h"
#include "gif_decode.h"
#include "program_runner.h"

namespace {

const std::string kApplicant = APPLICANT_BINARY;
const std::string kBoardAd = BOARDAD_BINARY;
const std::string kAns2Crunch = ANS2CRUNCH_BINARY;

std::vector<uint32_t> Png(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = ReadPngPixels(path, &w, &h);
  EXPECT_FALSE(pixels.empty()) << path;
  return pixels;
}

// The machine time from dump `first` to dump `last` of a run, in microseconds; false,
// with a failure, when either dump is missing.
bool DumpInterval(const TempDir& dir, const char* first, const char* last, long* microseconds) {
  StateDump a = ReadDump(dir / first), b = ReadDump(dir / last);
  if (!a.ok || !b.ok) {
    ADD_FAILURE() << "no dump " << (a.ok ? last : first);
    return false;
  }
  *microseconds = b.Number("time_us") - a.Number("time_us");
  return true;
}

// Delays add up to the machine time they cover within 10 ms.
void ExpectLasts(const DecodedGif& gif, long microseconds) {
  EXPECT_LE(std::abs(gif.TotalDelay() * 10000 - microseconds), 10000)
      << gif.TotalDelay() << " hundredths for " << microseconds << " µs";
}

TEST(CaptureEndToEnd, BoardAdRecordedAtItsOwnPace) {
  TempDir dir;
  RunResult r = RunHeadless(kBoardAd, {},
                            "wait 500\ndump start\nshot start.png\nrecord ad.gif\nwait 2000\ndump stop\nrecord stop\n"
                            "record ad2x.gif 2x\nshot double.png\nwait 200\nkey Esc\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  DecodedGif gif = DecodeGif(dir / "ad.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(320, gif.width);
  EXPECT_EQ(200, gif.height);
  EXPECT_EQ(0, gif.loops);
  long us = 0;
  ASSERT_TRUE(DumpInterval(dir, "start", "stop", &us));
  // One frame for each picture boardad drew, 35 a second.
  EXPECT_NEAR(static_cast<double>(us) * 35 / 1e6, static_cast<double>(gif.frames.size()), 1.5);
  ExpectLasts(gif, us);
  for (size_t i = 1; i + 1 < gif.frames.size(); ++i) {
    EXPECT_TRUE(gif.frames[i].delay == 2 || gif.frames[i].delay == 3) << i << ": " << gif.frames[i].delay;
    EXPECT_NE(gif.frames[i].pixels, gif.frames[i - 1].pixels) << i;
  }
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_EQ(Png(dir / "start.png"), gif.frames[0].pixels);
  for (const DecodedGifFrame& f : gif.frames) EXPECT_EQ(0, f.indicesPastTable);

  // Doubled: 640x400, the first frame the screenshot with every pixel four times.
  DecodedGif doubled = DecodeGif(dir / "ad2x.gif");
  ASSERT_TRUE(doubled.ok) << doubled.error;
  ASSERT_EQ(640, doubled.width);
  ASSERT_EQ(400, doubled.height);
  ASSERT_FALSE(doubled.frames.empty());
  std::vector<uint32_t> shot = Png(dir / "double.png");
  ASSERT_EQ(64000u, shot.size());
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(shot[static_cast<size_t>((y / 2) * 320 + x / 2)], doubled.frames[0].pixels[static_cast<size_t>(y * 640 + x)])
          << x << "," << y;
}

// Sums a frame's colours: a fade's frames grow darker.
long Brightness(const DecodedGifFrame& f) {
  long sum = 0;
  for (uint32_t p : f.pixels) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
  return sum;
}

TEST(CaptureEndToEnd, BoardAdsFadeOutWithAPalettePerFrameUntilTheProgramEnds) {
  TempDir dir;
  RunResult r = RunHeadless(kBoardAd, {}, "wait 300\ndump start\nrecord fade.gif\nwait 100\nkey Esc\nat-exit dump end\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  long us = 0;
  ASSERT_TRUE(DumpInterval(dir, "start", "end", &us));
  DecodedGif gif = DecodeGif(dir / "fade.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  // The recording ends with the program; the end screen it leaves was never up on a
  // display frame, so the file holds the mode 13h pictures only.
  EXPECT_FALSE(FileExists(dir / "fade-2.gif"));
  ExpectLasts(gif, us);
  // The fade: the last picture of the advertisement, then darker and darker in new
  // colour tables (one per frame, 64 retraces of steps, at most one frame per two
  // hundredths), down to black.
  size_t fadeFrom = gif.frames.size();
  for (size_t i = gif.frames.size(); i-- > 1;) {
    if (gif.frames[i].pixels.size() != gif.frames[i - 1].pixels.size()) break;
    if (!gif.frames[i].localPalette) break;
    fadeFrom = i;
  }
  size_t fadeFrames = gif.frames.size() - fadeFrom;
  EXPECT_GE(fadeFrames, 25u);
  EXPECT_LE(fadeFrames, 64u);
  for (size_t i = fadeFrom; i < gif.frames.size(); ++i) {
    EXPECT_LT(Brightness(gif.frames[i]), Brightness(gif.frames[i - 1])) << i;
    EXPECT_GE(gif.frames[i].delay, 2) << i;
  }
  EXPECT_EQ(0, Brightness(gif.frames.back()));
}

TEST(CaptureEndToEnd, TextModeAt720x400WithTheCursorBlinking) {
  TempDir dir;
  // Page 1 of the artist form, then typing; the cursor flips every 8 display frames.
  RunResult r = RunHeadless(kApplicant, {},
                            "key Enter\ndump start\nshot start.png\nrecord form.gif\ntext Kermit\nwait 650\n"
                            "dump stop\nshot stop.png\nrecord stop\nkey Esc\nkey Esc\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  DecodedGif gif = DecodeGif(dir / "form.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(720, gif.width);
  EXPECT_EQ(400, gif.height);
  ASSERT_GE(gif.frames.size(), 5u);
  for (const DecodedGifFrame& f : gif.frames) {
    EXPECT_LE(f.palette.size(), 16u * 3);
    EXPECT_EQ(0, f.indicesPastTable);
  }
  EXPECT_EQ(Png(dir / "start.png"), gif.frames.front().pixels);
  // The stop comes 107 ms after the cursor's last flip: the last frame is up long
  // enough to stay, and it is the screen then.
  EXPECT_EQ(Png(dir / "stop.png"), gif.frames.back().pixels);
  long us = 0;
  ASSERT_TRUE(DumpInterval(dir, "start", "stop", &us));
  ExpectLasts(gif, us);
  // Between the flips of the waiting cursor: 8 display frames, 11.4 hundredths.
  int flips = 0;
  for (size_t i = gif.frames.size() - 4; i + 1 < gif.frames.size(); ++i) {
    EXPECT_TRUE(gif.frames[i].delay == 11 || gif.frames[i].delay == 12) << i << ": " << gif.frames[i].delay;
    ++flips;
  }
  EXPECT_EQ(3, flips);
}

TEST(CaptureEndToEnd, AVideoModeChangeGoesOnInTheNextFile) {
  TempDir dir;
  // The title menu (mode 13h), then the artist form (text mode).
  RunResult r = RunHeadless(kApplicant, {},
                            "wait 100\ndump start\nshot menu.png\nrecord run.gif\nkey Enter\nwait 100\ndump form\n"
                            "shot form.png\nrecord stop\nkey Esc\nkey Esc\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("run.gif: the video mode changed; the recording goes on in run-2.gif")) << r.err;
  DecodedGif menu = DecodeGif(dir / "run.gif"), form = DecodeGif(dir / "run-2.gif");
  ASSERT_TRUE(menu.ok) << menu.error;
  ASSERT_TRUE(form.ok) << form.error;
  EXPECT_EQ(320, menu.width);
  EXPECT_EQ(720, form.width);
  EXPECT_EQ(Png(dir / "menu.png"), menu.frames.front().pixels);
  EXPECT_EQ(Png(dir / "form.png"), form.frames.back().pixels);
  // The menu fades out and the form fades in: both files end and begin in black.
  EXPECT_EQ(0, Brightness(menu.frames.back()));
  EXPECT_EQ(0, Brightness(form.frames.front()));
  long us = 0;
  ASSERT_TRUE(DumpInterval(dir, "start", "form", &us));
  long total = (menu.TotalDelay() + form.TotalDelay()) * 10000;
  EXPECT_LE(std::abs(total - us), 20000);
}

// ---- .ANS export read back by ans2crunch ----

// The bytes of the screen that ans2crunch made of an .ans file; empty on failure.
std::vector<uint8_t> Crunch(const std::string& ans, const std::string& dir, std::string* messages) {
  std::string out = dir + "/screen.cpp", err = dir + "/ans2crunch.err";
  std::string command = "'" + kAns2Crunch + "' --exact --name Page '" + ans + "' '" + out + "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  std::ifstream e(err);
  messages->assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  if (status != 0) return {};
  std::ifstream in(out);
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string body = source.substr(source.find("] = {"));
  std::vector<uint8_t> bytes;
  std::regex hex("0x([0-9a-f]{2})");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator(); ++it)
    bytes.push_back(static_cast<uint8_t>(std::stoi((*it)[1].str(), nullptr, 16)));
  return bytes;
}

// The page an .ans file comes back as: ans2crunch's screen decoded onto a black page
// (the cells the file leaves out are black: character 0, attribute 0).
std::vector<uint8_t> RoundTrip(const std::string& ans, const std::string& dir, std::string* messages) {
  std::vector<uint8_t> bytes = Crunch(ans, dir, messages);
  if (bytes.empty()) return {};
  crunch_reference::Decoded d = crunch_reference::Decode(bytes.data(), bytes.size(), 1);
  std::vector<uint8_t> page(4000, 0);
  for (size_t i = 0; i < 2000; ++i) {
    page[i * 2] = d.page[i].ch;
    page[i * 2 + 1] = d.page[i].attr;
  }
  return page;
}

std::string Differences(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
  std::string s;
  int n = 0;
  for (size_t i = 0; i < want.size() && i < got.size(); ++i)
    if (want[i] != got[i] && n++ < 6)
      s += " row " + std::to_string(i / 160 + 1) + " col " + std::to_string(i % 160 / 2 + 1) +
           (i % 2 ? " attr " : " char ") + std::to_string(want[i]) + "->" + std::to_string(got[i]) + ";";
  return s;
}

// A 2000-byte .APP record: the answers, then the kind in field 25.
void WriteApplication(const std::string& path, const std::string& kind) {
  std::string record(2000, '\0');
  for (int f = 0; f < 24; ++f) {
    std::string answer = "Answer " + std::to_string(f + 1);
    record.replace(static_cast<size_t>(f) * 80, answer.size(), answer);
  }
  record.replace(1 * 80, 2, "KR");
  record.replace(24 * 80, kind.size(), kind);
  std::ofstream(path, std::ios::binary) << record;
}

struct Screen {
  const char* name;
  bool boardad;
  std::vector<std::string> args;
  const char* script;  // ends with the page in PAGE.ans and PAGE.text (a dump named PAGE)
};

// Every text screen the two programs show: their crunched screens as the programs draw
// them, with and without typed text, and what they write themselves.
const Screen kScreens[] = {
    {"credits", false, {}, "key Esc\nat-exit ans page.ans\nat-exit dump page\n"},
    {"artist page 1", false, {}, "key Enter\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"artist page 1 typed", false, {}, "key Enter\ntext Kermit\nkey Enter\ntext K\xc3\xa9R\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"artist page 2", false, {}, "key Enter\nkey PgDn\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"artist page 2 typed", false, {}, "key Enter\nkey PgDn\ntext 1996 demos\nkey Enter\ntext none\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"coder page 1", false, {}, "key Right\nkey Enter\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"coder page 2 typed", false, {}, "key Right\nkey Enter\nkey PgDn\ntext asm, C\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"musician page 1 typed", false, {}, "key Left\nkey Enter\ntext Jan\nkey Left\ntext x\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"musician page 2", false, {}, "key Left\nkey Enter\nkey PgDn\nans page.ans\ndump page\nkey Esc\nkey Esc\n"},
    {"viewer prompt", false, {"/VIEW"}, "ans page.ans\ndump page\nkey Esc\n"},
    {"viewer prompt typed", false, {"/VIEW"}, "text C:\\APPS\\KR-art.APP\nans page.ans\ndump page\nkey Esc\n"},
    {"viewer page 1", false, {"/VIEW"}, "text KR-art.APP\nkey Enter\nans page.ans\ndump page\nkey Esc\n"},
    {"viewer page 2", false, {"/VIEW"}, "text KR-mus.APP\nkey Enter\nkey Space\nans page.ans\ndump page\nkey Esc\n"},
    {"viewer credits", false, {"/VIEW"}, "text KR-cod.APP\nkey Enter\nkey Space\nkey Space\nat-exit ans page.ans\nat-exit dump page\n"},
    {"runtime error report", false, {"/VIEW"}, "text missing.APP\nkey Enter\nat-exit ans page.ans\nat-exit dump page\n"},
    {"boardad end screen", true, {}, "wait 100\nkey Esc\nat-exit ans page.ans\nat-exit dump page\n"},
};

TEST(CaptureEndToEnd, EveryTextScreenComesBackThroughAns2crunch) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    WriteApplication(dir / "KR-art.APP", "artist");
    WriteApplication(dir / "KR-mus.APP", "muso");
    WriteApplication(dir / "KR-cod.APP", "coder");
    RunResult r = RunHeadless(s.boardad ? kBoardAd : kApplicant, s.args, s.script, dir.path());
    StateDump page = ReadDump(dir / "page");
    ASSERT_TRUE(page.ok) << r.err;
    ASSERT_EQ(3, page.Number("mode"));
    EXPECT_EQ(std::string::npos, r.err.find("ANSI file cannot")) << r.err;
    std::string messages;
    std::vector<uint8_t> back = RoundTrip(dir / "page.ans", dir.path(), &messages);
    ASSERT_EQ(4000u, back.size()) << messages;
    EXPECT_EQ(page.text, back) << Differences(page.text, back);
  }
}

TEST(CaptureEndToEnd, ACharacterAnsiCannotHoldIsWrittenAsALookAlikeAndSaidSo) {
  // Ctrl+Z typed into a field shows as its glyph (an arrow); an ANSI file ends there.
  TempDir dir;
  RunResult r = RunHeadless(kApplicant, {}, "key Enter\ntext ab\nkey 26\ntext c\nans page.ans\ndump page\nkey Esc\nkey Esc\n",
                            dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("page.ans: 1 cells hold characters an ANSI file cannot")) << r.err;
  StateDump page = ReadDump(dir / "page");
  ASSERT_TRUE(page.ok);
  std::vector<uint8_t> want = page.text;
  auto arrow = std::find(want.begin(), want.end(), 26);
  ASSERT_NE(want.end(), arrow);
  ASSERT_EQ(0, (arrow - want.begin()) % 2);
  *arrow = 16;  // the right-pointing triangle
  std::string messages;
  std::vector<uint8_t> back = RoundTrip(dir / "page.ans", dir.path(), &messages);
  EXPECT_EQ(want, back) << Differences(want, back) << messages;
}

TEST(CaptureEndToEnd, AnsInGraphicsModeWritesNothing) {
  TempDir dir;
  RunResult r = RunHeadless(kApplicant, {}, "ans menu.ans\nrecord stop\nkey Esc\n", dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_FALSE(FileExists(dir / "menu.ans"));
  EXPECT_NE(std::string::npos, r.err.find("menu.ans: not written: the screen is in graphics mode")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("no recording to stop")) << r.err;
}

}  // namespace
