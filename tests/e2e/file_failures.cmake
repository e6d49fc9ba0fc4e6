# File failures of applicant end to end, and the abbreviations that must not leave the
# working directory (in-process, every one of them).
morva_gtest(file_failures_e2e_tests file_failures_e2e_test.cpp
  LIBS morva_test_host morva_applicant morva_frontends morva_program_runner PROGRAMS applicant)
