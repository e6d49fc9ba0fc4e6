# File failures of applicant end to end, and the abbreviations that must not leave the
# working directory (in-process, every one of them).
add_executable(file_failures_e2e_tests file_failures_e2e_test.cpp)
target_link_libraries(file_failures_e2e_tests PRIVATE morva_test_host morva_applicant morva_frontends morva_program_runner
                      GTest::gtest_main)
target_compile_definitions(file_failures_e2e_tests PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>")
add_dependencies(file_failures_e2e_tests applicant)
gtest_discover_tests(file_failures_e2e_tests DISCOVERY_TIMEOUT 30)
