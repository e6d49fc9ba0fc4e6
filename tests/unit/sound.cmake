# The PC speaker: the machine's speaker and beeps and the tone generator in-process.
morva_gtest(sound_unit_tests speaker_test.cpp tone_generator_test.cpp LIBS morva_test_host morva_frontends)
