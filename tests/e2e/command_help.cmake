# --help and --version of every installed command: status 0, the usage, every option the
# command's parser takes and every MORVA_ variable the frontends read, the project's version.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME command_help_test
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/command_help_test.py
                 ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}
                 applicant=$<TARGET_FILE:applicant> boardad=$<TARGET_FILE:boardad>
                 apptool=$<TARGET_FILE:apptool> morvadoor=$<TARGET_FILE:morvadoor>
                 ans2crunch=$<TARGET_FILE:ans2crunch>)
