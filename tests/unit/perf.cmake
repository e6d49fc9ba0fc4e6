# The fast versions of hot loops, checked byte for byte against the plain algorithm.
add_executable(rotozoom_exact_test rotozoom_exact_test.cpp)
target_link_libraries(rotozoom_exact_test PRIVATE morva_boardad GTest::gtest_main)
gtest_discover_tests(rotozoom_exact_test DISCOVERY_TIMEOUT 30)
