// Waiting for window events on X11 without SDL_WaitEventTimeout.
//
// SDL's wait, on X11, answers every event that arrives while it waits by sending a
// wake-up message to the window over a second X connection. When the program ends
// right after such an event (Ctrl+Break, say) the window may be gone before the X
// server reads that message; the BadWindow error comes back when SDL closes the
// connection, and Xlib's default handler then ends the process with status 1 instead of
// the program's own. Sleeping in poll() on the X connection ourselves sends nothing.
#pragma once
#include <SDL2/SDL_video.h>

#include <memory>

class X11Wait {
 public:
  // Null when the window is not on X11 (the caller uses SDL's own wait then).
  static std::unique_ptr<X11Wait> For(SDL_Window* window);
  ~X11Wait();
  // Call with SDL's event queue drained. Returns when X has something for us, or after
  // `ms` milliseconds.
  void Wait(int ms);

 private:
  X11Wait() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
