# The PC speaker end to end: the bells of headless runs of the programs, and the window's
# sound through SDL's disk audio driver.
morva_gtest(bell_e2e_tests bell_e2e_test.cpp LIBS morva_program_runner PROGRAMS applicant boardad)

if(MORVA_SDL)
  morva_gtest(window_bell_tests window_bell_test.cpp LIBS morva_frontends)
endif()
