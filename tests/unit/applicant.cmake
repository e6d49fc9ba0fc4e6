# applicant: in-process tests of its pure pieces, and end-to-end runs of the program.
add_executable(applicant_unit_tests applicant_unit_test.cpp test_host.cpp)
target_link_libraries(applicant_unit_tests PRIVATE morva_applicant morva_frontends GTest::gtest_main)
gtest_discover_tests(applicant_unit_tests DISCOVERY_TIMEOUT 30)

add_executable(applicant_e2e_tests applicant_e2e_test.cpp)
target_link_libraries(applicant_e2e_tests PRIVATE morva_program_runner GTest::gtest_main)
target_compile_definitions(applicant_e2e_tests PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>")
add_dependencies(applicant_e2e_tests applicant)
gtest_discover_tests(applicant_e2e_tests DISCOVERY_TIMEOUT 30)
