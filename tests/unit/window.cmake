# The SDL2 window frontend in-process: its key table, picture and host (on SDL's
# display-less driver).
if(NOT MORVA_SDL)
  return()
endif()

morva_gtest(window_tests window_keys_test.cpp window_present_test.cpp LIBS morva_frontends)
