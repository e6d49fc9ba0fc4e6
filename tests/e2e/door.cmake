# The BBS door end to end: morvadoor run as a BBS runs it, with a telnet caller on a
# socket pair (support/telnet_peer.h) or a user's terminal on a pseudo-terminal, and the
# inbox it leaves read back.
morva_gtest(door_e2e_tests door_e2e.cpp door_e2e_test.cpp door_limits_e2e_test.cpp door_stdio_e2e_test.cpp
  door_viewer_e2e_test.cpp door_hostile_e2e_test.cpp door_rlogin_e2e_test.cpp
  LIBS morva_program_runner morva_telnet_peer morva_pty_terminal PROGRAMS morvadoor applicant boardad TIMEOUT 300)
target_include_directories(door_e2e_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  # caller_limits.h: the hostile callers' tests hold the door to its limits.
  ${PROJECT_SOURCE_DIR}/frontends/terminal)
# The door without a BBS through systemd's socket activation on 127.0.0.1 (telnet and
# rlogin callers, the busy lines), and the deployment files under their own tools.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME door_callers_test
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/door_callers_test.py $<TARGET_FILE:morvadoor>
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(door_callers_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
