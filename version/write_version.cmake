# Writes OUTPUT from TEMPLATE with MORVA_VERSION_TEXT: VERSION, and " (git REVISION)" when
# SOURCE_DIR is a git checkout. Run at every build.
set(MORVA_VERSION_TEXT ${VERSION})
find_program(GIT git)
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --abbrev=12 --exclude=*
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND revision)
    set(MORVA_VERSION_TEXT "${VERSION} (git ${revision})")
  endif()
endif()
# configure_file leaves the file alone when its text is the same: nothing rebuilds then.
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
