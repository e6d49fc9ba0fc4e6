# The terminal frontend: its pieces in-process (keys, queries, painting, pictures,
# text finding, the DOS standard output), and both programs end to end in a
# pseudo-terminal whose output libvterm parses.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
pkg_check_modules(TERMINAL_TEST_SIXEL REQUIRED IMPORTED_TARGET libsixel)

add_library(morva_pty_terminal STATIC support/pty_terminal.cpp)
target_include_directories(morva_pty_terminal PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(morva_pty_terminal PUBLIC PkgConfig::VTERM util)

add_executable(terminal_unit_tests unit/terminal_unit_test.cpp test_host.cpp)
target_link_libraries(terminal_unit_tests PRIVATE morva_frontends morva_boardad morva_display PkgConfig::VTERM
  PkgConfig::TERMINAL_TEST_SIXEL GTest::gtest_main)
target_include_directories(terminal_unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
gtest_discover_tests(terminal_unit_tests DISCOVERY_TIMEOUT 30)

add_executable(terminal_e2e_tests e2e/terminal_e2e_test.cpp)
target_link_libraries(terminal_e2e_tests PRIVATE morva_program_runner morva_pty_terminal morva_frontends GTest::gtest_main)
target_compile_definitions(terminal_e2e_tests PRIVATE
  APPLICANT_BINARY="$<TARGET_FILE:applicant>" BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(terminal_e2e_tests applicant boardad)
gtest_discover_tests(terminal_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
