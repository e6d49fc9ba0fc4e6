# Captures in-process: the recorder, the frames, the GIF and .ANS files and the script
# lines; the window's capture keys.
add_executable(capture_tests capture_test.cpp)
target_link_libraries(capture_tests PRIVATE morva_frontends morva_ansi morva_crunch_reference morva_gif_decode morva_program_runner
                                            GTest::gtest_main)
gtest_discover_tests(capture_tests DISCOVERY_TIMEOUT 30)

if(MORVA_SDL)
  add_executable(capture_window_keys_test capture_window_keys_test.cpp)
  target_link_libraries(capture_window_keys_test PRIVATE morva_frontends GTest::gtest_main)
  gtest_discover_tests(capture_window_keys_test DISCOVERY_TIMEOUT 30)
endif()
