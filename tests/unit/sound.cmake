# The PC speaker: the machine's speaker and beeps and the tone generator in-process.
add_executable(sound_unit_tests speaker_test.cpp tone_generator_test.cpp)
target_link_libraries(sound_unit_tests PRIVATE morva_test_host morva_frontends GTest::gtest_main)
gtest_discover_tests(sound_unit_tests DISCOVERY_TIMEOUT 30)
