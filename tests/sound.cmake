# The PC speaker: the machine's speaker and beeps and the tone generator in-process, the
# bells of headless runs of the programs, and the window's sound through SDL's disk
# audio driver.
add_executable(sound_unit_tests unit/speaker_test.cpp unit/tone_generator_test.cpp)
target_link_libraries(sound_unit_tests PRIVATE morva_frontends GTest::gtest_main)
gtest_discover_tests(sound_unit_tests DISCOVERY_TIMEOUT 30)

add_executable(bell_e2e_tests e2e/bell_e2e_test.cpp)
target_link_libraries(bell_e2e_tests PRIVATE morva_program_runner GTest::gtest_main)
target_compile_definitions(bell_e2e_tests PRIVATE
  APPLICANT_BINARY="$<TARGET_FILE:applicant>" BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(bell_e2e_tests applicant boardad)
gtest_discover_tests(bell_e2e_tests DISCOVERY_TIMEOUT 30)

if(MORVA_SDL)
  add_executable(window_bell_tests e2e/window_bell_test.cpp)
  target_link_libraries(window_bell_tests PRIVATE morva_frontends GTest::gtest_main)
  gtest_discover_tests(window_bell_tests DISCOVERY_TIMEOUT 30)
endif()
