# The fast versions of hot loops, checked byte for byte against the plain algorithm.
morva_gtest(rotozoom_exact_test rotozoom_exact_test.cpp LIBS morva_boardad)
