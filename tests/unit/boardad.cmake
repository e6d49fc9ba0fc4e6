# boardad: the background, the frame loop and the whole program in-process, and the
# program end to end under the headless frontend.
add_executable(boardad_tests
  boardad_rotozoom_test.cpp boardad_sequence_test.cpp boardad_machine.cpp test_host.cpp)
target_link_libraries(boardad_tests PRIVATE morva_boardad morva_display GTest::gtest_main)
target_compile_definitions(boardad_tests PRIVATE AD_LINES_FILE="${PROJECT_SOURCE_DIR}/assets/art/ad_lines.txt")
gtest_discover_tests(boardad_tests DISCOVERY_TIMEOUT 30)

add_executable(boardad_e2e_test boardad_e2e_test.cpp)
target_link_libraries(boardad_e2e_test PRIVATE morva_program_runner morva_display morva_assets GTest::gtest_main)
target_compile_definitions(boardad_e2e_test PRIVATE BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(boardad_e2e_test boardad)
gtest_discover_tests(boardad_e2e_test DISCOVERY_TIMEOUT 30)
