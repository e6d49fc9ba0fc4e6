# The SDL2 window frontend, included by platform/CMakeLists.txt when MORVA_SDL is on.
find_package(SDL2 REQUIRED)
find_package(X11)
set(MORVA_WINDOW_SOURCES
  sdl/window_host.cpp sdl/presenter.cpp sdl/scaler.cpp sdl/screen_tracker.cpp sdl/sdl_keys.cpp
  sdl/typematic.cpp sdl/x11_wait.cpp)
set(MORVA_WINDOW_LIBS SDL2::SDL2)
if(X11_FOUND)
  set_source_files_properties(sdl/x11_wait.cpp PROPERTIES COMPILE_DEFINITIONS MORVA_X11)
  list(APPEND MORVA_WINDOW_LIBS X11::X11)
endif()
