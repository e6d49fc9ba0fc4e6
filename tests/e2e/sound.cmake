# The PC speaker end to end: the bells of headless runs of the programs, and the window's
# sound through SDL's disk audio driver.
add_executable(bell_e2e_tests bell_e2e_test.cpp)
target_link_libraries(bell_e2e_tests PRIVATE morva_program_runner GTest::gtest_main)
target_compile_definitions(bell_e2e_tests PRIVATE
  APPLICANT_BINARY="$<TARGET_FILE:applicant>" BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(bell_e2e_tests applicant boardad)
gtest_discover_tests(bell_e2e_tests DISCOVERY_TIMEOUT 30)

if(MORVA_SDL)
  add_executable(window_bell_tests window_bell_test.cpp)
  target_link_libraries(window_bell_tests PRIVATE morva_frontends GTest::gtest_main)
  gtest_discover_tests(window_bell_tests DISCOVERY_TIMEOUT 30)
endif()
