# apptool's text rules in-process.
morva_gtest(apptool_text_tests apptool_text_test.cpp LIBS morva_apptool)
