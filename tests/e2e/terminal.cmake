# The terminal frontend end to end: both programs in a pseudo-terminal whose output
# libvterm parses, against the headless frontend's pages.
add_executable(terminal_e2e_tests terminal_e2e_test.cpp)
target_link_libraries(terminal_e2e_tests PRIVATE morva_program_runner morva_pty_terminal morva_frontends
                      GTest::gtest_main)
target_compile_definitions(terminal_e2e_tests PRIVATE
  APPLICANT_BINARY="$<TARGET_FILE:applicant>" BOARDAD_BINARY="$<TARGET_FILE:boardad>"
  ROWS_DEMO_BINARY="$<TARGET_FILE:rows_demo>")
add_dependencies(terminal_e2e_tests applicant boardad rows_demo)
gtest_discover_tests(terminal_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
