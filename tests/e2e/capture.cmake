# Captures end to end: both programs recorded and exported under the headless frontend,
# the files read back by giflib and ans2crunch; the window's keys pressed under Xvfb.
morva_gtest(capture_e2e_tests capture_e2e_test.cpp
  LIBS morva_gif_decode morva_program_runner morva_crunch_reference PROGRAMS applicant boardad ans2crunch)

if(MORVA_SDL)
  add_executable(capture_window_check capture_window_check.cpp)
  target_link_libraries(capture_window_check PRIVATE morva_ansi morva_crunch_reference morva_gif_decode)
  add_test(NAME capture_window_e2e
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/capture_window_e2e.sh
      $<TARGET_FILE:capture_window_check> $<TARGET_FILE:applicant> $<TARGET_FILE:boardad>)
  set_tests_properties(capture_window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
