# The SDL2 window frontend, included by platform/CMakeLists.txt when MORVA_SDL is on.
find_package(SDL2 REQUIRED)
set(MORVA_WINDOW_SOURCES
  sdl/window_host.cpp sdl/presenter.cpp sdl/scaler.cpp sdl/screen_tracker.cpp sdl/sdl_keys.cpp sdl/typematic.cpp)
set(MORVA_WINDOW_LIBS SDL2::SDL2)
