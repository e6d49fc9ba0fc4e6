# applicant: in-process tests of its pure pieces.
morva_gtest(applicant_unit_tests applicant_unit_test.cpp LIBS morva_test_host morva_applicant morva_frontends)
