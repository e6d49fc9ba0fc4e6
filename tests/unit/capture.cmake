# Captures in-process: the recorder, the frames, the GIF and .ANS files and the script
# lines; the window's capture keys.
morva_gtest(capture_tests capture_test.cpp
  LIBS morva_frontends morva_ansi morva_crunch_reference morva_gif_decode morva_program_runner)

if(MORVA_SDL)
  morva_gtest(capture_window_keys_test capture_window_keys_test.cpp LIBS morva_frontends)
endif()
