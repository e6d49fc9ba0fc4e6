# boardad: the background, the frame loop and the whole program in-process.
morva_gtest(boardad_tests boardad_rotozoom_test.cpp boardad_sequence_test.cpp
  LIBS morva_boardad_machine morva_boardad morva_display)
target_compile_definitions(boardad_tests PRIVATE AD_LINES_FILE="${PROJECT_SOURCE_DIR}/assets/art/ad_lines.txt")
