# The pieces of a BBS door: drop files, the telnet codec and the socket check, and the
# DOS file services in door mode (the inbox), also under applicant's own save.
add_executable(door_unit_tests drop_file_test.cpp telnet_codec_test.cpp dos_inbox_test.cpp door_options_test.cpp door_link_test.cpp door_caller_test.cpp
  applicant_inbox_test.cpp)
target_link_libraries(door_unit_tests PRIVATE morva_door morva_door_link morva_applicant morva_machine morva_program_runner
                      GTest::gtest_main)
gtest_discover_tests(door_unit_tests DISCOVERY_TIMEOUT 30)
