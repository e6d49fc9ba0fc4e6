// The terminal frontend: what it sends and what it costs.
//
// - terminal/first_text_screen_*: the first drawing of a whole text screen by the cell
//   painter (24-bit colour, UTF-8), its bytes against the shortest ANSI form of the
//   same screen: every cell's character, with a colour sequence only where the colours
//   change from the cell before (and no cursor moves: the terminal wraps by itself).
// - terminal/type_one_character, terminal/next_field: applicant itself in a
//   pseudo-terminal, a key sent and the bytes counted until the screen shows its answer.
// - terminal/cpu_*: the program's own CPU time (user and system, from /proc) while it
//   waits at a form, and while boardad runs at 35 frames a second in the block tiers,
//   with the frames it draws.
// - terminal/key_answer_slow_link: on a link that takes 2400 bytes a second, how long
//   a typed character takes to show (the time column), with boardad's pictures before.
// - terminal/title_menu_frame_*: one whole drawing of the finished title menu in each
//   tier (sixel at 640x400, sixel at 480x300 as for unknown cells, blocks, blocks16,
//   text), its bytes, and the seconds those take at 2,400, 9,600 and 38,400 bit/s (ten
//   bits a byte on a serial line; computed from the bytes, not timed).
// - terminal/find_rom_text_title_menu: the search for ROM-font text alone, on the same
//   finished title menu (the block tiers run it on each new picture).
// - terminal/title_menu_text_tier_2400: applicant in the text tier through a
//   pseudo-terminal read at 240 bytes a second (2,400 bit/s), from the start to the
//   menu's last word on the terminal (the time column, measured).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "bios_video.h"
#include "block_picture.h"
#include "cell_painter.h"
#include "font_text.h"
#include "mode13_drawing.h"
#include "pictures.h"
#include "pixel_pictures.h"
#include "rom_text_finder.h"
#include "terminal_options.h"
#include "title_menu_still.h"
#include "cp437.h"
#include "crunched_screen.h"
#include "pty_terminal.h"
#include "screen_render.h"
#include "screens.h"
#include "vga.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<TermCell> PageCells() {
  uint32_t colours[16];
  TextColours(Vga, colours);
  std::vector<TermCell> cells(80 * 25);
  for (size_t i = 0; i < cells.size(); ++i) {
    uint8_t attr = Vga.text[i * 2 + 1];
    cells[i].ch = Vga.text[i * 2];
    cells[i].fg = colours[attr & 15] & 0xFFFFFF;
    cells[i].bg = colours[(attr >> 4) & 7] & 0xFFFFFF;
    cells[i].blink = (attr & 0x80) != 0;
  }
  return cells;
}

std::string ColourParameter(const char* lead, uint32_t rgb) {
  if (rgb == 0 || rgb == 0xFFFFFF) return std::string(lead) + (rgb ? ";5;231" : ";5;16");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s;2;%u;%u;%u", lead, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return buf;
}

// The shortest ANSI form: characters, and where the colours change one sequence that
// sets just what changed.
size_t ShortestAnsi(const std::vector<TermCell>& cells) {
  size_t bytes = 0;
  const TermCell* prev = nullptr;
  for (const TermCell& c : cells) {
    char buf[4];
    bytes += Cp437GlyphToUtf8(c.ch, buf);
    std::vector<std::string> parts;
    if (!prev || prev->fg != c.fg) parts.push_back(ColourParameter("38", c.fg));
    if (!prev || prev->bg != c.bg) parts.push_back(ColourParameter("48", c.bg));
    if (!prev || prev->blink != c.blink) parts.push_back(c.blink ? "5" : "25");
    if (!parts.empty()) {
      bytes += 3 + parts.size() - 1;  // ESC [ ... m and the semicolons between
      for (const std::string& p : parts) bytes += p.size();
    }
    prev = &c;
  }
  return bytes;
}

void FirstTextScreen(benchmark::State& state, const CrunchedScreen* screen, uint16_t offset) {
  ResetBenchMachine();
  DrawCrunchedScreen(screen->data, offset, screen->length);
  std::vector<TermCell> cells = PageCells();
  std::string out;
  for (auto _ : state) {
    CellPainter painter({true, true});
    out.clear();
    painter.Paint(cells.data(), 80, 25, 0, 22, true, SIZE_MAX, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["shortest_ansi_bytes"] = static_cast<double>(ShortestAnsi(cells));
}

// ---- the title menu per tier, for slow links ----

void DrawTitleMenu() {
  ResetBenchMachine();
  DrawTitleMenuStill();
}

// One whole drawing of the menu as the terminal host makes it in `tier` (sixel at
// `width` x `height`).
std::string TitleMenuFrame(GraphicsTier tier, int width, int height) {
  std::string out;
  if (tier == GraphicsTier::Sixel) {
    AppendSixelPicture(Vga, width, height, &out);
    return out;
  }
  const bool sixteen = tier != GraphicsTier::Blocks;
  std::vector<TermCell> cells;
  if (tier == GraphicsTier::Text) cells.assign(80 * 25, TermCell{});
  else BlockCells(Vga, 80, 25, sixteen, &cells);
  std::vector<FoundGlyph> glyphs;
  FindRomText(Vga.graphics, &glyphs);
  OverlayText(Vga, glyphs, 80, 25, sixteen, &cells);
  if (tier == GraphicsTier::Text) WordsOnBlack(&cells);
  CellPainter painter({true, tier == GraphicsTier::Blocks});
  // The text tier starts from a screen erased in black, as the host does.
  if (tier == GraphicsTier::Text) {
    out = "\x1b[40m\x1b[2J\x1b[0m";
    painter.AssumeBlank(80, 25);
  }
  painter.Paint(cells.data(), 80, 25, -1, -1, false, SIZE_MAX, &out);
  return out;
}

void TitleMenuBytes(benchmark::State& state, GraphicsTier tier, int width, int height) {
  DrawTitleMenu();
  std::string frame;
  for (auto _ : state) {
    frame = TitleMenuFrame(tier, width, height);
    benchmark::DoNotOptimize(frame.data());
  }
  const double bytes = static_cast<double>(frame.size());
  state.counters["bytes"] = bytes;
  for (int rate : {2400, 9600, 38400})
    state.counters["s_at_" + std::to_string(rate)] = bytes * 10 / rate;
}

// The search for the ROM font's text on the finished title menu, alone: the block tiers
// run it on every new picture of the 256-colour screen.
void FindTitleMenuText(benchmark::State& state) {
  DrawTitleMenu();
  std::vector<FoundGlyph> glyphs;
  for (auto _ : state) {
    FindRomText(Vga.graphics, &glyphs);
    benchmark::DoNotOptimize(glyphs.data());
  }
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
}

// ---- the real program in a pseudo-terminal ----

std::string TempDirectory() {
  char tmpl[] = "/tmp/morvabenchXXXXXX";
  return mkdtemp(tmpl) ? tmpl : "/tmp";
}

// The program's user and system time so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < stat.size()) {
    size_t sp = stat.find(' ', at);
    if (sp == std::string::npos) sp = stat.size();
    fields.push_back(stat.substr(at, sp - at));
    at = sp + 1;
  }
  // Fields 14 and 15 of the line (utime, stime), 12 and 13 after the name.
  if (fields.size() < 13) return 0;
  return static_cast<double>(std::stol(fields[11]) + std::stol(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Keeps reading the terminal for `seconds`.
void Watch(PtyTerminal& t, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) t.Pump(20);
}

// Waits until the cursor stands in the Handle field, ready for typing; its row and column.
bool AtHandleField(PtyTerminal& t, int* row, int* col) {
  return t.WaitFor([&] {
    for (int r = 1; r <= 25; ++r) {
      size_t at = t.RowText(r).find("Handle : [");
      if (at == std::string::npos) continue;
      *row = r;
      *col = static_cast<int>(at) + 11;  // the field's first column, counted from 1
      return t.CursorRow() == r && t.CursorColumn() == *col;
    }
    return false;
  });
}

void TypeInForm(benchmark::State& state) {
  std::string dir = TempDirectory();
  double typed = 0, moved = 0;
  for (auto _ : state) {
    PtyTerminal t(80, 25);
    t.Start(APPLICANT_BINARY, {}, dir, {{"MORVA_TERM_COLOR", "24bit"}});
    t.Send("\r");
    int row = 0, col = 0;
    if (!AtHandleField(t, &row, &col)) {
      state.SkipWithError("the form did not come");
      break;
    }
    Watch(t, 1.5);  // the fade-in ends
    t.TakeNew();
    t.Send("J");
    t.WaitFor([&] { return t.CursorColumn() == col + 1 && t.RowText(row).find("[J.") != std::string::npos; });
    Watch(t, 0.3);  // anything that trails
    typed = static_cast<double>(t.TakeNew().size());
    t.Send("\r");
    t.WaitFor([&] { return t.CursorRow() == row + 1; });
    Watch(t, 0.3);
    moved = static_cast<double>(t.TakeNew().size());
    kill(t.pid(), SIGTERM);
    t.WaitExit();
  }
  state.counters["bytes_one_character"] = typed;
  state.counters["bytes_next_field"] = moved;
}

void IdleAtForm(benchmark::State& state) {
  std::string dir = TempDirectory();
  double cpu = 0;
  for (auto _ : state) {
    PtyTerminal t(80, 25);
    t.Start(APPLICANT_BINARY, {}, dir, {{"MORVA_TERM_COLOR", "24bit"}});
    t.Send("\r");
    int row = 0, col = 0;
    AtHandleField(t, &row, &col);
    Watch(t, 1.5);
    double before = CpuSeconds(t.pid());
    Watch(t, 10.0);
    cpu = (CpuSeconds(t.pid()) - before) / 10.0 * 100.0;
    kill(t.pid(), SIGTERM);
    t.WaitExit();
  }
  state.counters["cpu_percent"] = cpu;
}

void BoardAdBlocks(benchmark::State& state, const char* tier) {
  std::string dir = TempDirectory();
  double cpu = 0, fps = 0;
  for (auto _ : state) {
    PtyTerminal t(80, 25);
    t.Start(BOARDAD_BINARY, {}, dir,
            {{"MORVA_TERM_GRAPHICS", tier}, {"MORVA_TERM_COLOR", "24bit"}, {"MORVA_TERM_STATS", "1"}});
    Watch(t, 1.0);
    double before = CpuSeconds(t.pid());
    Watch(t, 10.0);
    cpu = (CpuSeconds(t.pid()) - before) / 10.0 * 100.0;
    t.Send(" ");
    t.WaitExit();
    size_t at = t.raw().find("frames drawn, ");
    if (at != std::string::npos) fps = std::atof(t.raw().c_str() + at + 14);
  }
  state.counters["cpu_percent"] = cpu;
  state.counters["fps"] = fps;
}

void TitleMenuTextTierAt2400(benchmark::State& state) {
  std::string dir = TempDirectory();
  for (auto _ : state) {
    PtyTerminal t(80, 25);
    auto start = Clock::now();
    t.Start(APPLICANT_BINARY, {}, dir, {{"MORVA_TERM_COLOR", "24bit"}, {"MORVA_TERM_GRAPHICS", "text"}});
    t.Throttle(24, 100);  // 240 bytes a second
    if (!t.WaitForText(24, "M U S I C I A N", 120000)) {
      state.SkipWithError("the menu did not come");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["bytes"] = static_cast<double>(t.raw().size());
    kill(t.pid(), SIGTERM);
    t.Throttle(0, 0);
    t.WaitExit();
  }
}

void KeyOnSlowLink(benchmark::State& state) {
  std::string dir = TempDirectory();
  for (auto _ : state) {
    PtyTerminal t(80, 25);
    t.Start(APPLICANT_BINARY, {}, dir, {{"MORVA_TERM_COLOR", "24bit"}, {"MORVA_TERM_GRAPHICS", "blocks"}});
    // 2400 bytes a second: 240 bytes every tenth of a second. The form's page is still
    // on its way when the key comes.
    t.Throttle(240, 100);
    t.Send("\r");
    int row = 0, col = 0;
    if (!AtHandleField(t, &row, &col)) {
      state.SkipWithError("the form did not come");
      break;
    }
    auto start = Clock::now();
    t.Send("J");
    t.WaitFor([&] { return t.RowText(row).find("[J") != std::string::npos; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    kill(t.pid(), SIGTERM);
    t.Throttle(0, 0);
    t.WaitExit();
  }
}

}  // namespace

void RegisterTerminalBenchmarks() {
  benchmark::RegisterBenchmark(kTerminalFirstScreenCase, FirstTextScreen, &CreditsScreen, uint16_t{0})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/first_text_screen_end_screen", FirstTextScreen, &AdEndScreen, uint16_t{160})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/first_text_screen_artist_page2", FirstTextScreen, &ArtistFormScreen,
                               uint16_t{160})
      ->Unit(benchmark::kMicrosecond);
  // The program cases run real processes for seconds: two repetitions each, for the table.
  benchmark::RegisterBenchmark("terminal/type_in_form", TypeInForm)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/cpu_idle_at_form", IdleAtForm)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/cpu_boardad_blocks", BoardAdBlocks, "blocks")
      ->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/cpu_boardad_blocks16", BoardAdBlocks, "blocks16")
      ->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/key_answer_slow_link", KeyOnSlowLink)
      ->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/title_menu_frame_sixel_640x400", TitleMenuBytes, GraphicsTier::Sixel, 640, 400)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/title_menu_frame_sixel_480x300", TitleMenuBytes, GraphicsTier::Sixel, 480, 300)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("terminal/title_menu_frame_blocks", TitleMenuBytes, GraphicsTier::Blocks, 0, 0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/title_menu_frame_blocks16", TitleMenuBytes, GraphicsTier::Blocks16, 0, 0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/title_menu_frame_text", TitleMenuBytes, GraphicsTier::Text, 0, 0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/find_rom_text_title_menu", FindTitleMenuText)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("terminal/title_menu_text_tier_2400", TitleMenuTextTierAt2400)
      ->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}
