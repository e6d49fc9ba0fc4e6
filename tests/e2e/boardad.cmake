# boardad: the program end to end under the headless frontend.
add_executable(boardad_e2e_test boardad_e2e_test.cpp)
target_link_libraries(boardad_e2e_test PRIVATE morva_program_runner morva_display morva_assets GTest::gtest_main)
target_compile_definitions(boardad_e2e_test PRIVATE BOARDAD_BINARY="$<TARGET_FILE:boardad>")
add_dependencies(boardad_e2e_test boardad)
gtest_discover_tests(boardad_e2e_test DISCOVERY_TIMEOUT 30)
