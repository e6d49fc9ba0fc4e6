# applicant: end-to-end runs of the program.
morva_gtest(applicant_e2e_tests applicant_e2e_test.cpp LIBS morva_program_runner PROGRAMS applicant)
