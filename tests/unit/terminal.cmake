# The terminal frontend's pieces in-process: keys, queries, painting, pictures, text
# finding, the DOS standard output.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TERMINAL_TEST_VTERM REQUIRED IMPORTED_TARGET vterm)
pkg_check_modules(TERMINAL_TEST_SIXEL REQUIRED IMPORTED_TARGET libsixel)
add_executable(terminal_unit_tests terminal_unit_test.cpp)
target_link_libraries(terminal_unit_tests PRIVATE morva_test_host morva_frontends morva_boardad morva_display
  PkgConfig::TERMINAL_TEST_VTERM PkgConfig::TERMINAL_TEST_SIXEL GTest::gtest_main)
gtest_discover_tests(terminal_unit_tests DISCOVERY_TIMEOUT 30)
