# apptool end to end: files made by the test and typed into applicant, read back through
# every command; the exports are read with Python's JSON and CSV parsers, the HTML page
# with Python's parser, and (apptool_html_chromium) in headless Chromium.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME apptool_test
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/apptool_test.py
                 $<TARGET_FILE:apptool> $<TARGET_FILE:applicant>)
# The page is the same in every build: the sanitizer build does not open it again.
if(NOT MORVA_SANITIZE)
  add_test(NAME apptool_html_chromium
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/apptool_test.py
                   $<TARGET_FILE:apptool> $<TARGET_FILE:applicant> chromium ${CMAKE_CURRENT_BINARY_DIR}/apptool-html)
  # One browser at a time: each is heavy, and the machine runs other tests beside it.
  set_tests_properties(apptool_html_chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK chromium)
endif()
