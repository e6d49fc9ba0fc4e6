#include "x11_wait.h"

#if defined(MORVA_X11)
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

struct X11Wait::Impl {
  Display* display;
  int fd;
};

std::unique_ptr<X11Wait> X11Wait::For(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::unique_ptr<X11Wait> w(new X11Wait);
  w->impl_.reset(new Impl{info.info.x11.display, XConnectionNumber(info.info.x11.display)});
  return w;
}

void X11Wait::Wait(int ms) {
  Display* d = impl_->display;
  // What we drew goes out before we sleep; events Xlib has already read sit in its
  // queue, not in the socket.
  XFlush(d);
  if (XEventsQueued(d, QueuedAlready) > 0) return;
  pollfd p{impl_->fd, POLLIN, 0};
  poll(&p, 1, ms);
}

#else

struct X11Wait::Impl {};
std::unique_ptr<X11Wait> X11Wait::For(SDL_Window*) { return nullptr; }
void X11Wait::Wait(int) {}

#endif

X11Wait::~X11Wait() = default;
