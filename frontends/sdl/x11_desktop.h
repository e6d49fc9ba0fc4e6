// What the desktop a window is on does with a request for full screen.
//
// On X11, full screen is a request to the window manager (_NET_WM_STATE_FULLSCREEN).
// Without one (a bare X server, a kiosk), nobody answers it: the window keeps its size
// while SDL takes it for the display's, and the picture is drawn for a size the window
// does not have. There the window must be made to cover the display itself.
#pragma once
#include <SDL2/SDL_video.h>

// False only on X11 with no window manager running (none announced on the root window,
// or the one announced is gone); true elsewhere.
bool DesktopHasWindowManager(SDL_Window* window);

// The window's place and size as the X server has them (SDL's may be out of date when the
// window was moved from outside); false when that cannot be told.
bool WindowPlaceOnDesktop(SDL_Window* window, SDL_Rect* place);
