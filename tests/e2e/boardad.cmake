# boardad: the program end to end under the headless frontend.
morva_gtest(boardad_e2e_test boardad_e2e_test.cpp LIBS morva_program_runner morva_display morva_assets
  PROGRAMS boardad)
