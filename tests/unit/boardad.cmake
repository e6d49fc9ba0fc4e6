# boardad: the background, the frame loop and the whole program in-process.
add_executable(boardad_tests boardad_rotozoom_test.cpp boardad_sequence_test.cpp)
target_link_libraries(boardad_tests PRIVATE morva_boardad_machine morva_boardad morva_display GTest::gtest_main)
target_compile_definitions(boardad_tests PRIVATE AD_LINES_FILE="${PROJECT_SOURCE_DIR}/assets/art/ad_lines.txt")
gtest_discover_tests(boardad_tests DISCOVERY_TIMEOUT 30)
