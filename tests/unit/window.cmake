# The SDL2 window frontend in-process: its key table, picture and host (on SDL's
# display-less driver).
if(NOT MORVA_SDL)
  return()
endif()

add_executable(window_tests window_keys_test.cpp window_present_test.cpp)
target_link_libraries(window_tests PRIVATE morva_frontends GTest::gtest_main)
gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 30)
