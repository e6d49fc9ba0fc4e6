# applicant: in-process tests of its pure pieces.
add_executable(applicant_unit_tests applicant_unit_test.cpp)
target_link_libraries(applicant_unit_tests PRIVATE morva_test_host morva_applicant morva_frontends GTest::gtest_main)
gtest_discover_tests(applicant_unit_tests DISCOVERY_TIMEOUT 30)
