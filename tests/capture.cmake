# Captures: GIF recordings and .ANS exports, in-process (the recorder, the frames, the
# export and the script lines) and end to end (both programs recorded and exported
# under the headless frontend, the files read back by giflib and ans2crunch).
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
add_library(morva_gif_decode STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/gif_decode.cpp)
target_include_directories(morva_gif_decode PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(morva_gif_decode PUBLIC GIF::GIF PNG::PNG)

add_executable(capture_tests ${CMAKE_CURRENT_SOURCE_DIR}/unit/capture_test.cpp)
target_link_libraries(capture_tests PRIVATE morva_frontends morva_ansi morva_gif_decode morva_program_runner
                                            GTest::gtest_main)
gtest_discover_tests(capture_tests DISCOVERY_TIMEOUT 30)

add_executable(capture_e2e_tests ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture_e2e_test.cpp)
target_link_libraries(capture_e2e_tests PRIVATE morva_gif_decode morva_program_runner GTest::gtest_main)
# crunch_reference.h: the tests' plain decoder of run-length screens.
target_include_directories(capture_e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_compile_definitions(capture_e2e_tests PRIVATE APPLICANT_BINARY="$<TARGET_FILE:applicant>"
                           BOARDAD_BINARY="$<TARGET_FILE:boardad>" ANS2CRUNCH_BINARY="$<TARGET_FILE:ans2crunch>")
add_dependencies(capture_e2e_tests applicant boardad ans2crunch)
gtest_discover_tests(capture_e2e_tests DISCOVERY_TIMEOUT 30)

# The window's capture keys: the mapping in-process, the keys pressed under Xvfb.
if(MORVA_SDL)
  add_executable(capture_window_keys_test ${CMAKE_CURRENT_SOURCE_DIR}/unit/capture_window_keys_test.cpp)
  target_link_libraries(capture_window_keys_test PRIVATE morva_frontends GTest::gtest_main)
  gtest_discover_tests(capture_window_keys_test DISCOVERY_TIMEOUT 30)

  add_executable(capture_window_check ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture_window_check.cpp)
  target_link_libraries(capture_window_check PRIVATE morva_ansi morva_gif_decode)
  add_test(NAME capture_window_e2e
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture_window_e2e.sh
      $<TARGET_FILE:capture_window_check> $<TARGET_FILE:applicant> $<TARGET_FILE:boardad>)
  set_tests_properties(capture_window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
