# apptool end to end: files made by the test and typed into applicant, read back through
# every command; the exports are read with Python's JSON and CSV parsers.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME apptool_test
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/apptool_test.py
                 $<TARGET_FILE:apptool> $<TARGET_FILE:applicant>)
