# The terminal frontend end to end: both programs in a pseudo-terminal whose output
# libvterm parses, against the headless frontend's pages.
morva_gtest(terminal_e2e_tests terminal_e2e_test.cpp LIBS morva_program_runner morva_pty_terminal morva_frontends
  PROGRAMS applicant boardad rows_demo TIMEOUT 300)
