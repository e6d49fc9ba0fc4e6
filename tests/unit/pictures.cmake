# The two generated pictures, checked as the programs use them.
add_executable(pictures_test ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp)
target_link_libraries(pictures_test PRIVATE GTest::gtest_main morva_assets morva_rom)
add_test(NAME pictures_test COMMAND pictures_test)
