# The SDL2 window frontend: its key table, picture and host in-process (on SDL's
# display-less driver), and the programs in a real window under Xvfb.
if(NOT MORVA_SDL)
  return()
endif()

add_executable(window_tests window_keys_test.cpp window_present_test.cpp)
target_link_libraries(window_tests PRIVATE morva_frontends GTest::gtest_main)
gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 30)

# Compares a screenshot of the window with headless screenshots of the same moment.
add_executable(window_shot_check window_shot_check.cpp)
target_link_libraries(window_shot_check PRIVATE morva_frontends)

add_test(NAME window_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_e2e.sh
    $<TARGET_FILE:window_shot_check> $<TARGET_FILE:toolkit_demo>
    $<TARGET_FILE:applicant> $<TARGET_FILE:boardad>)
set_tests_properties(window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
