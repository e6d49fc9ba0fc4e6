#include "headless_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ansi_export.h"
#include "bios_keyboard.h"
#include "display_timing.h"
#include "dos_runtime.h"
#include "host_message.h"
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
  const int openError = f ? 0 : errno;
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok)
    HostMessage("%s: cannot write the file%s%s", EscapedText(path).c_str(), openError ? ": " : "",
                openError ? std::strerror(openError) : "");
  return ok;
}

// Reads a script from standard input a line at a time, only when the program wants the
// next line: a script can be typed, or fed by another program as it goes.
class StandardInputLines {
 public:
  // The next line without its line end into `text`; false at the end of the input.
  // A line longer than kMaxScriptLineBytes, or input past kMaxScriptBytes in all, ends
  // the run (kScriptFailedStatus).
  bool Next(std::string* text) {
    for (;;) {
      size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        text->assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      if (buffer_.size() > kMaxScriptLineBytes) Fail("a line longer than %zu bytes", kMaxScriptLineBytes);
      if (ended_) {
        if (buffer_.empty()) return false;
        text->swap(buffer_);
        buffer_.clear();
        return true;
      }
      char chunk[4096];
      ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("cannot be read: %s", std::strerror(errno));
      if (n == 0) {
        ended_ = true;
        continue;
      }
      total_ += static_cast<size_t>(n);
      if (total_ > kMaxScriptBytes) Fail("longer than %zu bytes", kMaxScriptBytes);
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  [[noreturn]] [[gnu::format(printf, 2, 3)]] void Fail(const char* format, ...) {
    char what[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    HostMessage("the script on standard input: %s", what);
    ExitProgram(kScriptFailedStatus);
  }

  std::string buffer_;
  size_t total_ = 0;
  bool ended_ = false;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost(std::string programName, std::vector<ScriptLine> lines, bool fromStandardInput)
      : programName_(std::move(programName)), lines_(std::move(lines)), fromStandardInput_(fromStandardInput) {}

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
    while (next_ < lines_.size() || ReadLine()) {
      if (next_ == lines_.size()) continue;  // a blank or comment line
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
          if (!WriteScreenshot(line.path, now_)) CaptureFailed(line);
          break;
        case ScriptOp::Dump:
          if (!WriteStateDump(line.path, now_, bells_)) CaptureFailed(line);
          break;
        case ScriptOp::Ans:
          // A graphics screen has no text page: said, and no failure.
          if (!WriteAnsiFile(line.path, Vga, programName_) && Vga.mode != VideoMode::Graphics320x200)
            CaptureFailed(line);
          break;
        case ScriptOp::Record:
          if (!StartRecording(line)) CaptureFailed(line);
          break;
        case ScriptOp::RecordStop:
          if (!recorder_.Recording()) HostMessage("script line %d: no recording to stop", line.lineNumber);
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
    if (next_ >= lines_.size() && pendingKeys_.empty() && !ReadLine()) Exhausted();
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
      bool written;
      if (line.op == ScriptOp::AtExitShot) written = WriteScreenshot(line.path, now_);
      else if (line.op == ScriptOp::AtExitDump) written = WriteStateDump(line.path, now_, bells_);
      else written = WriteAnsiFile(line.path, Vga, programName_) || Vga.mode == VideoMode::Graphics320x200;
      if (!written) {
        HostMessage("script line %d: the capture failed", line.lineNumber);
        atExitFailed_ = true;
      }
    }
  }

  int FinalStatus(int status) override { return status == 0 && atExitFailed_ ? kScriptFailedStatus : status; }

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

  // The next line from standard input parsed onto lines_; false when there is none.
  bool ReadLine() {
    if (!fromStandardInput_ || inputEnded_) return false;
    std::string text, error;
    if (!input_.Next(&text)) {
      inputEnded_ = true;
      return false;
    }
    if (!ParseScriptLine(text, ++inputLines_, &lines_, &error)) {
      HostMessage("%s", error.c_str());
      ExitProgram(kScriptFailedStatus);
    }
    return true;
  }

  [[noreturn]] void CaptureFailed(const ScriptLine& line) {
    HostMessage("script line %d: the capture failed; the run ends", line.lineNumber);
    ExitProgram(kScriptFailedStatus);
  }

  bool StartRecording(const ScriptLine& line) {
    // After a video mode change the recording goes on in FILE-2.gif, FILE-3.gif, ...
    std::string base = line.path, extension;
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && base.find('/', dot) == std::string::npos) {
      extension = base.substr(dot);
      base.erase(dot);
    }
    auto part = std::make_shared<int>(1);
    return recorder_.Start(line.path, line.scale, [base, extension, part] {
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
    HostMessage("input script used up while the program waits for a key");
    ExitProgram(kScriptUsedUpStatus);
  }

  std::string programName_;
  std::vector<ScriptLine> lines_;
  bool fromStandardInput_;
  StandardInputLines input_;
  bool inputEnded_ = false;
  int inputLines_ = 0;
  bool atExitFailed_ = false;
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
  const bool fromStandardInput = scriptPath && std::strcmp(scriptPath, "-") == 0;
  if (scriptPath && *scriptPath && !fromStandardInput) {
    const std::string shown = "script " + EscapedText(scriptPath);
    // Non-blocking, so that a pipe with no writer (or one that never writes) cannot hold
    // the open; it is refused below as no regular file.
    int fd = ::open(scriptPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      *error = shown + ": " + std::strerror(errno);
      return nullptr;
    }
    struct stat st;
    std::string text;
    if (::fstat(fd, &st) != 0) {
      *error = shown + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      *error = shown + (S_ISDIR(st.st_mode) ? ": a folder, not a file" : ": not a regular file (give - for standard input)");
    } else if (static_cast<uint64_t>(st.st_size) > kMaxScriptBytes) {
      *error = shown + ": " + std::to_string(st.st_size) + " bytes, longer than the limit of " +
               std::to_string(kMaxScriptBytes);
    } else {
      // The file may grow while it is read: no more than the limit and a byte is taken.
      text.resize(kMaxScriptBytes + 1);
      size_t got = 0;
      while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          if (n < 0) *error = shown + ": " + std::strerror(errno);
          break;
        }
        got += static_cast<size_t>(n);
      }
      text.resize(got);
      if (error->empty() && got > kMaxScriptBytes)
        *error = shown + ": longer than the limit of " + std::to_string(kMaxScriptBytes) + " bytes";
    }
    ::close(fd);
    if (!error->empty()) return nullptr;
    if (!ParseScript(text.data(), text.size(), &lines, error)) return nullptr;
  }
  return std::make_unique<HeadlessHost>(programName, std::move(lines), fromStandardInput);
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
