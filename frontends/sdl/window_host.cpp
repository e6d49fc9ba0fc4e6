// The window frontend: the emulated PC in an SDL window, in real time.
//
// The programs are single-threaded and block only inside the host's calls, so all of
// the window's work happens there: events are taken in, keys go into the BIOS buffer
// (at any call, as the keyboard interrupt would), and a frame is presented when the
// emulated screen changed, at most once per emulated display frame. Between calls that
// must wait, the process sleeps in SDL_WaitEventTimeout until an event arrives or the
// picture must change by itself (cursor or blink), so a program waiting for a key costs
// next to nothing.
//
// The PC speaker is heard at the same calls: its changes go to the window's audio,
// whose own thread plays them.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ansi_export.h"
#include "bios_keyboard.h"
#include "display_timing.h"
#include "pc_speaker.h"
#include "dos_runtime.h"
#include "numbered_file.h"
#include "png_file.h"
#include "screen_recorder.h"
#include "screen_render.h"
#include "presenter.h"
#include "frame_pacer.h"
#include "sdl_keys.h"
#include "typematic.h"
#include "window_audio.h"
#include "window_host_internal.h"
#include "x11_desktop.h"
#include "x11_wait.h"
#include "vga.h"
#include "window_host.h"

namespace {

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;

class WindowHost final : public Host {
 public:
  WindowHost(std::string name)
      : name_(std::move(name)), image_(std::make_unique<ScreenImage>()), audio_(std::make_unique<WindowAudio>()) {}

  ~WindowHost() override {
    audio_.reset();  // the last beep plays out while SDL is still there
    if (stats_ && pacer_.presents() > 0) {
      std::fprintf(stderr,
                   "%s: %llu frames presented, %.1f a second on average, at most %zu in one second (%s renderer "
                   "on %s)\n",
                   name_.c_str(), static_cast<unsigned long long>(pacer_.presents()), pacer_.AverageRate(),
                   pacer_.PeakPerSecond(), presenter_->RendererName(), SDL_GetCurrentVideoDriver());
    }
    if (recorder_.Recording()) recorder_.Stop(Now());
    x11_.reset();
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("cannot open a window (") + SDL_GetError() + "); set MORVA_VIDEO=headless to run without one";
      return false;
    }
    window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                               kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      *error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    presenter_ = Presenter::Create(window_, error);
    if (!presenter_) return false;
    x11_ = X11Wait::For(window_);
    SDL_StartTextInput();
    const char* stats = std::getenv("MORVA_WINDOW_STATS");
    stats_ = stats && *stats && *stats != '0';
    if (stats_) pacer_.KeepStatistics();
    return true;
  }

  uint64_t Now() override { return pacer_.Now(); }

  void WaitUntil(uint64_t ticks) override {
    if (delivering_) {
      WaitInsideDelivery(ticks);
      return;
    }
    for (;;) {
      PumpEvents();
      ListenToSpeaker();
      uint64_t now = Now();
      PresentIfChanged(now);
      if (now >= ticks) return;
      SleepUntil(std::min(ticks, NextWake(now)));
    }
  }

  void ServiceInput() override {
    PumpEvents();
    ListenToSpeaker();
    // Programs that poll run this often; the picture is looked at once a frame.
    uint64_t now = Now();
    if (!pacer_.CheckedInFrameOf(now)) PresentIfChanged(now);
  }

  void WaitForInput() override {
    for (;;) {
      PumpEvents();
      if (KeyboardCount() > 0 || BreakPending()) return;
      ListenToSpeaker();
      uint64_t now = Now();
      // The program is about to idle: what it drew is shown now (or at the next frame).
      PresentIfChanged(now);
      SleepUntil(NextWake(now));
    }
  }

  void AtExit(int status) override {
    ListenToSpeaker();
    if (closed_) {
      StopRecording();
      return;
    }
    Present(Now());
    StopRecording();
    // What the program leaves on the screen stays there, as it did on the PC once the
    // program had ended, until a key or the window's close button. A program broken off
    // with Ctrl+Break (or closed) goes at once.
    if (status != 255) HoldLastScreen();
  }

  SDL_Window* window() const { return window_; }

 private:
  // Keys go into the BIOS buffer while this is set. A key that does not fit makes the
  // BIOS beep, and the beep's time passes inside the delivery (WaitInsideDelivery).
  struct Delivering {
    explicit Delivering(bool* flag) : flag_(flag), outer_(*flag) { *flag = true; }
    ~Delivering() { *flag_ = outer_; }
    bool* flag_;
    bool outer_;
  };

  void PumpEvents() {
    Delivering delivering(&delivering_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    repeats_.clear();
    typematic_.Due(Now(), &repeats_);
    for (KeyStroke k : repeats_) KeyboardPut(k);
  }

  // Time passing while a key is being delivered: nothing is taken in meanwhile, so no
  // key is delivered inside another; what comes stays in SDL's queue for after.
  void WaitInsideDelivery(uint64_t ticks) {
    ListenToSpeaker();
    for (uint64_t now = Now(); now < ticks; now = Now())
      std::this_thread::sleep_for(std::chrono::microseconds(timing::MicrosecondsFromTicks(ticks - now) + 1));
  }

  void ListenToSpeaker() {
    SpeakerChange change;
    while (SpeakerTakeChange(&change)) audio_->Hear(change);
    audio_->Update(Now());
  }

  // Sleeps until `deadline` or the next event, whichever comes first.
  void SleepUntil(uint64_t deadline) {
    uint64_t now = Now();
    if (deadline <= now) return;
    uint64_t us = timing::MicrosecondsFromTicks(deadline - now);
    if (us < 1000) {
      std::this_thread::sleep_for(std::chrono::microseconds(us + 1));
      return;
    }
    // Rounded down: the last fraction of a millisecond is slept above on the next turn.
    int ms = static_cast<int>(std::min<uint64_t>(us / 1000, 1000));
    SDL_Event e;
    if (x11_) {
      // Anything that came in since the last look is handled first.
      if (SDL_PollEvent(&e)) {
        HandleEvent(e);
        return;
      }
      x11_->Wait(ms);
    } else if (SDL_WaitEventTimeout(&e, ms)) {
      HandleEvent(e);
    }
  }

  uint64_t NextWake(uint64_t now) const {
    return std::min({pacer_.NextWake(Vga, now), typematic_.NextDue(), audio_->NextWake()});
  }

  void PresentIfChanged(uint64_t now) {
    switch (pacer_.Check(Vga, now)) {
      case FramePacer::Step::Nothing: break;
      case FramePacer::Step::Present: Present(now); break;
      case FramePacer::Step::Refresh:
        presenter_->Show(*image_, true);
        pacer_.Refreshed(now);
        break;
    }
  }

  void Present(uint64_t now) {
    bool whole = pacer_.Forced();
    pacer_.Presented(Vga, now);
    RenderScreen(Vga, now, image_.get());
    presenter_->Show(*image_, whole);
    recorder_.Sample(Vga, now);
  }

  void HandleEvent(const SDL_Event& e) {
    Delivering delivering(&delivering_);
    switch (e.type) {
      case SDL_QUIT:
        Close();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Close();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED: pacer_.Force(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: typematic_.Stop(); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET: pacer_.Force(); break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_->Reset();
        pacer_.Forget();
        break;
      case SDL_KEYDOWN: KeyDown(e.key); break;
      case SDL_KEYUP: typematic_.Release(e.key.keysym.scancode); break;
      case SDL_TEXTINPUT: TextInput(e.text.text); break;
      default: break;
    }
  }

  void Close() {
    closed_ = true;
    if (!holding_) ExitProgram(255);
  }

  void HoldLastScreen() {
    holding_ = true;
    ShowTitle();
    KeyboardReset();  // keys the program left unread are not the answer to this
    while (!closed_ && KeyboardCount() == 0) {
      PumpEvents();
      ListenToSpeaker();
      uint64_t now = Now();
      PresentIfChanged(now);
      if (closed_ || KeyboardCount() > 0) break;
      SleepUntil(NextWake(now));
    }
  }

  void KeyDown(const SDL_KeyboardEvent& key) {
    // Repeats come from our own typematic, at the PC's pace; the host's are ignored,
    // and so is the text they bring.
    if (key.repeat) {
      suppressText_ = true;
      return;
    }
    suppressText_ = true;
    switch (WindowKeyOf(key.keysym.scancode, key.keysym.mod)) {
      case WindowKey::ToggleFullScreen:
        typematic_.Stop();
        ToggleFullScreen();
        return;
      case WindowKey::SaveScreenshot:
        typematic_.Stop();
        SaveScreenshot();
        return;
      case WindowKey::SaveAnsi:
        typematic_.Stop();
        SaveAnsi();
        return;
      case WindowKey::ToggleRecording:
        typematic_.Stop();
        ToggleRecording();
        return;
      case WindowKey::None:
        break;
    }
    KeyPress press = TranslateKeyDown(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    switch (press.kind) {
      case KeyPress::Kind::Stroke:
        KeyboardPut(press.stroke);
        typematic_.Press(key.keysym.scancode, {press.stroke}, Now());
        break;
      case KeyPress::Kind::Text:
        suppressText_ = false;
        textScan_ = press.textScan;
        typematic_.Press(key.keysym.scancode, {}, Now());
        textKey_ = key.keysym.scancode;
        break;
      case KeyPress::Kind::Break:
        typematic_.Stop();
        KeyboardBreak();
        break;
      case KeyPress::Kind::None:
        // A key that is no keystroke (Shift, say) still ends the last key's repeat. Text
        // that a dropped Ctrl or Alt combination brings is not typing; dead keys and
        // input methods send theirs with later keys or on their own.
        typematic_.Stop();
        suppressText_ = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        break;
    }
  }

  void TextInput(const char* text) {
    if (suppressText_) return;
    std::vector<KeyStroke> strokes = TranslateText(text, textScan_);
    textScan_ = 0;
    for (KeyStroke k : strokes) KeyboardPut(k);
    typematic_.SetStrokes(textKey_, std::move(strokes));
  }

  void ToggleFullScreen() {
    if (coversDisplay_) {
      // Back to the window it was.
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      coversDisplay_ = false;
    } else if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
      SDL_SetWindowFullscreen(window_, 0);
    } else if (DesktopHasWindowManager(window_)) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // No window manager to grant full screen (x11_desktop.h): the window covers the
      // display itself, without its border, which a bare X server does as asked.
      SDL_Rect display;
      int index = SDL_GetWindowDisplayIndex(window_);
      if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) {
        std::fprintf(stderr, "%s: no full screen here: the display's size is not known (%s)\n", name_.c_str(),
                     SDL_GetError());
        return;
      }
      if (!WindowPlaceOnDesktop(window_, &windowed_)) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      }
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      coversDisplay_ = true;
    }
    pacer_.Force();
  }

  void SaveScreenshot() {
    std::string path = ReserveScreenshotName(name_);
    if (path.empty()) {
      std::fprintf(stderr, "%s: no free name for a screenshot\n", name_.c_str());
      return;
    }
    static ScreenImage shot;
    RenderScreen(Vga, Now(), &shot);
    WritePng(path.c_str(), shot);
  }

  void SaveAnsi() {
    if (Vga.mode == VideoMode::Graphics320x200) {
      std::fprintf(stderr, "%s: no .ans file: the screen is not in text mode\n", name_.c_str());
      return;
    }
    std::string path = ReserveNumberedFile(name_, "ans");
    if (path.empty()) {
      std::fprintf(stderr, "%s: no free name for an .ans file\n", name_.c_str());
      return;
    }
    if (WriteAnsiFile(path, Vga, name_)) std::fprintf(stderr, "%s: saved %s\n", name_.c_str(), path.c_str());
  }

  // F12: a GIF of the pictures the window shows from now on, until F12 again or the
  // program's end. A video mode change of another size goes on in the next number.
  void ToggleRecording() {
    if (recorder_.Recording()) {
      StopRecording();
      return;
    }
    std::string name = name_;
    auto next = [name] { return ReserveNumberedFile(name, "gif"); };
    std::string path = next();
    if (path.empty()) {
      std::fprintf(stderr, "%s: no free name for a recording\n", name_.c_str());
      return;
    }
    if (!recorder_.Start(path, 1, next, Vga, Now())) return;
    std::fprintf(stderr, "%s: recording %s (F12 ends it)\n", name_.c_str(), path.c_str());
    ShowTitle();
  }

  void StopRecording() {
    if (!recorder_.Recording()) return;
    if (recorder_.Stop(Now()))
      std::fprintf(stderr, "%s: saved %s (%llu frames, %.2f s)\n", name_.c_str(), recorder_.path().c_str(),
                   static_cast<unsigned long long>(recorder_.frames()),
                   static_cast<double>(recorder_.hundredths()) / 100);
    ShowTitle();
  }

  void ShowTitle() {
    std::string title = name_;
    if (holding_) title += " - ended: press a key to close";
    if (recorder_.Recording()) title += " - recording (F12 ends it)";
    SDL_SetWindowTitle(window_, title.c_str());
  }

  std::string name_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<X11Wait> x11_;
  bool coversDisplay_ = false;  // full screen made by the window itself (no window manager)
  SDL_Rect windowed_{};         // its place and size before
  std::unique_ptr<ScreenImage> image_;
  FramePacer pacer_;
  Typematic typematic_;
  ScreenRecorder recorder_;
  std::vector<KeyStroke> repeats_;
  std::unique_ptr<WindowAudio> audio_;
  bool delivering_ = false;
  bool closed_ = false;
  bool holding_ = false;  // the program has ended; its last screen stays up
  bool suppressText_ = true;
  uint8_t textScan_ = 0;
  int textKey_ = -1;
  bool stats_ = false;
};

}  // namespace

std::string ReserveScreenshotName(const std::string& programName) { return ReserveNumberedFile(programName, "png"); }

SDL_Window* WindowOfHost(Host* host) {
  auto* w = dynamic_cast<WindowHost*>(host);
  return w ? w->window() : nullptr;
}

bool WindowFrontendAvailable() { return true; }

std::unique_ptr<Host> CreateWindowHost(const char* programName, std::string* error) {
  auto host = std::make_unique<WindowHost>(programName);
  if (!host->Open(error)) return nullptr;
  return host;
}
