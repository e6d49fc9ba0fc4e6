# What the forms save, key by key, in the headless frontend and in a terminal: one table
# of keystroke sequences and the records they must leave.
add_executable(form_saves_e2e_tests form_saves_e2e_test.cpp)
target_link_libraries(form_saves_e2e_tests PRIVATE morva_program_runner morva_pty_terminal GTest::gtest_main)
target_compile_definitions(form_saves_e2e_tests PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>")
add_dependencies(form_saves_e2e_tests applicant)
gtest_discover_tests(form_saves_e2e_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
