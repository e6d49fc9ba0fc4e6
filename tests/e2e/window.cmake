# The programs in a real SDL2 window under Xvfb, checked against headless screenshots.
if(NOT MORVA_SDL)
  return()
endif()

add_test(NAME window_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_e2e.sh
    $<TARGET_FILE:window_shot_check> $<TARGET_FILE:toolkit_demo>
    $<TARGET_FILE:applicant> $<TARGET_FILE:boardad>)
set_tests_properties(window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
