# The terminal frontend's pieces in-process: keys, queries, painting, pictures, text
# finding, the DOS standard output.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TERMINAL_TEST_VTERM REQUIRED IMPORTED_TARGET vterm)
pkg_check_modules(TERMINAL_TEST_SIXEL REQUIRED IMPORTED_TARGET libsixel)
morva_gtest(terminal_unit_tests terminal_unit_test.cpp
  LIBS morva_test_host morva_frontends morva_boardad morva_display PkgConfig::TERMINAL_TEST_VTERM
       PkgConfig::TERMINAL_TEST_SIXEL)
