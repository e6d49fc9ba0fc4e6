# The ANSI art converter and the nine text screens it makes.
add_executable(ansi_convert_test ${CMAKE_CURRENT_LIST_DIR}/ansi_convert_test.cpp)
target_link_libraries(ansi_convert_test PRIVATE morva_ansi GTest::gtest_main)
target_compile_definitions(ansi_convert_test PRIVATE ANS2CRUNCH_BINARY="$<TARGET_FILE:ans2crunch>")
add_dependencies(ansi_convert_test ans2crunch)
add_test(NAME ansi_convert_test COMMAND ansi_convert_test)

add_executable(screens_test ${CMAKE_CURRENT_LIST_DIR}/screens_test.cpp)
target_link_libraries(screens_test PRIVATE morva_assets morva_crunch_reference GTest::gtest_main)
target_compile_definitions(screens_test PRIVATE MORVA_ART_DIR="${PROJECT_SOURCE_DIR}/assets/art")
add_test(NAME screens_test COMMAND screens_test)
