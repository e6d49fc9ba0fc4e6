# Both programs run repeatedly in one process against fresh runs of their executables.
morva_gtest(program_rerun_test program_rerun_test.cpp
  LIBS morva_applicant morva_boardad morva_frontends morva_program_runner PROGRAMS applicant boardad)
