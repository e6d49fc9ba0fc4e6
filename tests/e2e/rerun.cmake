# Both programs run repeatedly in one process against fresh runs of their executables.
add_executable(program_rerun_test program_rerun_test.cpp)
target_link_libraries(program_rerun_test PRIVATE morva_applicant morva_boardad morva_frontends morva_program_runner
                      GTest::gtest_main)
target_compile_definitions(program_rerun_test PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>"
                           BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(program_rerun_test applicant boardad)
gtest_discover_tests(program_rerun_test DISCOVERY_TIMEOUT 30)
