# What the forms save, key by key, in the headless frontend and in a terminal: one table
# of keystroke sequences and the records they must leave.
morva_gtest(form_saves_e2e_tests form_saves_e2e_test.cpp LIBS morva_program_runner morva_pty_terminal
  PROGRAMS applicant TIMEOUT 300)
