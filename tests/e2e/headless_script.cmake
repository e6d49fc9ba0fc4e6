# The headless frontend's script read safely: a folder, a device, a FIFO held open, a file
# over the limit, standard input without line ends, captures that cannot be written.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME headless_script_test
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/headless_script_test.py $<TARGET_FILE:applicant>)
