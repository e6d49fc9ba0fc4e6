# The browser frontend end to end (web_e2e.py): the site of scripts/web in headless
# Chromium against the headless frontend's screenshots and files. scripts/test builds the
# site (scripts/web --build-only --test-site) before the suites. The site is the same
# for every native build, so the sanitizer build does not run these again.
if(MORVA_SANITIZE)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MORVA_WEB_BUILD ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "the browser's build (scripts/web --build-only --test-site)")
foreach(part screens burst keys files tabs phone sound page offline)
  add_test(NAME web_${part}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/web_e2e.py ${part} --build ${MORVA_WEB_BUILD}
      --applicant $<TARGET_FILE:applicant> --boardad $<TARGET_FILE:boardad>
      --work ${CMAKE_CURRENT_BINARY_DIR}/web-${part})
  # One browser at a time: each is heavy, and the machine runs other tests beside it.
  set_tests_properties(web_${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 RESOURCE_LOCK chromium)
endforeach()
