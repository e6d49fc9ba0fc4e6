# apptool's text rules in-process.
add_executable(apptool_text_tests apptool_text_test.cpp)
target_link_libraries(apptool_text_tests PRIVATE morva_apptool GTest::gtest_main)
gtest_discover_tests(apptool_text_tests DISCOVERY_TIMEOUT 30)
