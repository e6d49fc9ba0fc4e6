# applicant: end-to-end runs of the program.
add_executable(applicant_e2e_tests applicant_e2e_test.cpp)
target_link_libraries(applicant_e2e_tests PRIVATE morva_program_runner GTest::gtest_main)
target_compile_definitions(applicant_e2e_tests PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>")
add_dependencies(applicant_e2e_tests applicant)
gtest_discover_tests(applicant_e2e_tests DISCOVERY_TIMEOUT 30)
