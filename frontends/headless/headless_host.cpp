#include "headless_host.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ansi_export.h"
#include "bios_keyboard.h"
#include "display_timing.h"
#include "dos_runtime.h"
#include "key_script.h"
#include "pc_speaker.h"
#include "png_file.h"
#include "screen_recorder.h"
#include "screen_render.h"
#include "vga.h"

namespace {

// A program still running this long after the script's last line will never end.
constexpr uint64_t kIdleLimit = timing::TicksFromMicroseconds(10ull * 60 * 1000 * 1000);

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::string programName, std::vector<ScriptLine> lines)
      : programName_(std::move(programName)), lines_(std::move(lines)) {}

  uint64_t Now() override { return now_; }

  void WaitUntil(uint64_t ticks) override {
    Listen();
    if (ticks > now_) PassTime(ticks);
  }

  void ServiceInput() override {
    Listen();
    if (now_ < resumeAt_) return;
    if (!pendingKeys_.empty()) {
      PutNextPendingKey();
      return;
    }
    while (next_ < lines_.size()) {
      const ScriptLine& line = lines_[next_++];
      lastLineAt_ = now_;
      switch (line.op) {
        case ScriptOp::Keys:
          pendingKeys_.assign(line.keys.begin(), line.keys.end());
          pendingIndex_ = 0;
          if (!pendingKeys_.empty()) {
            PutNextPendingKey();
            return;
          }
          break;
        case ScriptOp::Burst:
          // Keys that do not fit are lost, each with the BIOS's beep.
          for (KeyStroke k : line.keys) KeyboardPut(k);
          if (!line.keys.empty()) return;
          break;
        case ScriptOp::Break:
          KeyboardBreak();
          return;
        case ScriptOp::Wait:
          resumeAt_ = now_ + timing::TicksFromMicroseconds(line.milliseconds * 1000);
          return;
        case ScriptOp::Shot:
          WriteScreenshot(line.path, now_);
          break;
        case ScriptOp::Dump:
          WriteStateDump(line.path, now_, bells_);
          break;
        case ScriptOp::Ans:
          WriteAnsiFile(line.path, Vga, programName_);
          break;
        case ScriptOp::Record:
          StartRecording(line);
          break;
        case ScriptOp::RecordStop:
          if (!recorder_.Recording()) std::fprintf(stderr, "script line %d: no recording to stop\n", line.lineNumber);
          recorder_.Stop(now_);
          break;
        case ScriptOp::AtExitShot:
        case ScriptOp::AtExitDump:
        case ScriptOp::AtExitAns:
          atExit_.push_back(line);
          break;
      }
    }
    if (now_ > lastLineAt_ + kIdleLimit) Exhausted();
  }

  void WaitForInput() override {
    Listen();
    if (now_ < resumeAt_) {
      PassTime(resumeAt_);
      return;
    }
    if (next_ >= lines_.size() && pendingKeys_.empty()) Exhausted();
  }

  void FreeRun() override {
    auto real = std::chrono::steady_clock::now();
    if (freeRunning_) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(real - lastFreeRun_).count();
      PassTime(now_ + timing::TicksFromNanoseconds(static_cast<uint64_t>(ns)));
    }
    freeRunning_ = true;
    lastFreeRun_ = real;
  }

  void AtExit(int) override {
    Listen();
    recorder_.Stop(now_);
    // The script may still hold at-exit lines it has not reached.
    for (size_t i = next_; i < lines_.size(); ++i)
      if (lines_[i].op == ScriptOp::AtExitShot || lines_[i].op == ScriptOp::AtExitDump ||
          lines_[i].op == ScriptOp::AtExitAns)
        atExit_.push_back(lines_[i]);
    for (const ScriptLine& line : atExit_) {
      if (line.op == ScriptOp::AtExitShot) WriteScreenshot(line.path, now_);
      else if (line.op == ScriptOp::AtExitDump) WriteStateDump(line.path, now_, bells_);
      else WriteAnsiFile(line.path, Vga, programName_);
    }
  }

 private:
  // The speaker is heard as a count of the times it began to sound.
  void Listen() {
    SpeakerChange change;
    while (SpeakerTakeChange(&change)) {
      if (change.on && !speakerOn_) ++bells_;
      speakerOn_ = change.on;
    }
  }

  // Machine time moves on to `ticks`; a recording sees the display frames that began.
  void PassTime(uint64_t ticks) {
    recorder_.PassTime(Vga, now_, ticks);
    now_ = ticks;
  }

  void StartRecording(const ScriptLine& line) {
    // After a video mode change the recording goes on in FILE-2.gif, FILE-3.gif, ...
    std::string base = line.path, extension;
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && base.find('/', dot) == std::string::npos) {
      extension = base.substr(dot);
      base.erase(dot);
    }
    auto part = std::make_shared<int>(1);
    recorder_.Start(line.path, line.scale, [base, extension, part] {
      return base + "-" + std::to_string(++*part) + extension;
    }, Vga, now_);
  }

  void PutNextPendingKey() {
    // A key that does not fit waits, without a beep, until the program has made room.
    if (KeyboardCount() == kKeyBufferSlots - 1) return;
    if (KeyboardPut(pendingKeys_[pendingIndex_])) ++pendingIndex_;
    if (pendingIndex_ == pendingKeys_.size()) pendingKeys_.clear();
  }

  [[noreturn]] void Exhausted() {
    std::fprintf(stderr, "input script exhausted\n");
    ExitProgram(124);
  }

  std::string programName_;
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  std::vector<KeyStroke> pendingKeys_;
  size_t pendingIndex_ = 0;
  std::vector<ScriptLine> atExit_;
  uint64_t now_ = 0;
  uint64_t resumeAt_ = 0;
  uint64_t lastLineAt_ = 0;
  bool freeRunning_ = false;
  bool speakerOn_ = false;
  uint64_t bells_ = 0;
  std::chrono::steady_clock::time_point lastFreeRun_;
  ScreenRecorder recorder_;
};

}  // namespace

std::unique_ptr<Host> CreateHeadlessHost(const char* scriptPath, std::string* error, const char* programName) {
  std::vector<ScriptLine> lines;
  if (scriptPath && *scriptPath) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      *error = std::string("cannot read script ") + scriptPath;
      return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!ParseScript(text.data(), text.size(), &lines, error)) return nullptr;
  }
  return std::make_unique<HeadlessHost>(programName, std::move(lines));
}

bool WriteScreenshot(const std::string& path, uint64_t now) {
  static ScreenImage image;
  RenderScreen(Vga, now, &image);
  return WritePng(path.c_str(), image);
}

bool WriteStateDump(const std::string& prefix, uint64_t now, uint64_t bells) {
  bool ok = WriteFile(prefix + ".vram", Vga.graphics, sizeof Vga.graphics);
  ok = WriteFile(prefix + ".text", Vga.text, sizeof Vga.text) && ok;
  ok = WriteFile(prefix + ".dac", Vga.dac, sizeof Vga.dac) && ok;
  char txt[256];
  int n = std::snprintf(txt, sizeof txt,
                        "mode: %02x\ncursor_col: %u\ncursor_row: %u\ntime_us: %llu\nretraces: %llu\nkeys_waiting: %d\n"
                        "bells: %llu\n",
                        static_cast<unsigned>(Vga.mode), Vga.cursorOffset % 80u + 1, Vga.cursorOffset / 80u + 1,
                        static_cast<unsigned long long>(timing::MicrosecondsFromTicks(now)),
                        static_cast<unsigned long long>(timing::RetracesSoFar(now)), KeyboardCount(),
                        static_cast<unsigned long long>(bells));
  return WriteFile(prefix + ".txt", txt, static_cast<size_t>(n)) && ok;
}
