#include "x11_desktop.h"

#if defined(MORVA_X11)
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window named by `property` on `window`, or 0. A window that is gone raises an X
// error, which Xlib would end the process for: errors are caught while we ask.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

::Window NamedWindow(Display* display, ::Window window, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return named;
}

}  // namespace

bool DesktopHasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  XSync(display, False);
  auto previous = XSetErrorHandler(IgnoreError);
  // A running manager names its own check window there, which names itself again.
  ::Window manager = NamedWindow(display, DefaultRootWindow(display), check);
  bool running = manager != 0 && NamedWindow(display, manager, check) == manager;
  XSync(display, False);
  XSetErrorHandler(previous);
  return running;
}

bool WindowPlaceOnDesktop(SDL_Window* window, SDL_Rect* place) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  ::Window child;
  int x, y;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) ||
      !XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child))
    return false;
  *place = SDL_Rect{x, y, attributes.width, attributes.height};
  return true;
}

#else

bool DesktopHasWindowManager(SDL_Window*) { return true; }
bool WindowPlaceOnDesktop(SDL_Window*, SDL_Rect*) { return false; }

#endif
