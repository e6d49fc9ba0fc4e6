# The pieces of a BBS door: drop files, the telnet codec and the socket check, and the
# DOS file services in door mode (the inbox), also under applicant's own save.
morva_gtest(door_unit_tests drop_file_test.cpp telnet_codec_test.cpp dos_inbox_test.cpp door_options_test.cpp door_link_test.cpp door_caller_test.cpp
  applicant_inbox_test.cpp
  LIBS morva_door morva_door_link morva_applicant morva_machine morva_program_runner)
