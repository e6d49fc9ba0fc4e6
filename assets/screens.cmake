# The text screens: each art/*.ans is converted by ans2crunch into a generated .cpp that
# defines its CrunchedScreen. The converter fails the build, with the art's line numbers,
# when a screen leaves its rows or uses what the run-length form cannot hold.

if(NOT CMAKE_CROSSCOMPILING)  # a cross build imports the converter (MORVA_HOST_TOOLS)
  # The reference decoder: the converter checks its output with it, and the tests and
  # fuzz targets check the toolkit's decoder against it.
  add_library(morva_crunch_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/tools/crunch_reference.cpp)
  target_include_directories(morva_crunch_reference PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tools)

  # The converter, a file for each step of its pipeline (ansi_convert.h tells them).
  add_library(morva_ansi STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_sauce.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_paint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_fit.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_encode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_source.cpp ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_diagnostic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tools/ansi_convert.cpp)
  target_include_directories(morva_ansi PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tools)
  target_link_libraries(morva_ansi PUBLIC morva_crunch_reference)

  add_executable(ans2crunch ${CMAKE_CURRENT_LIST_DIR}/tools/ans2crunch.cpp)
  target_link_libraries(ans2crunch PRIVATE morva_ansi morva_version)
  install(TARGETS ans2crunch RUNTIME DESTINATION bin)
endif()

# name | art file | row it is drawn from (1 = offset 0, 2 = offset 160) | rows it may write
set(MORVA_SCREENS
  "ArtistHeaderScreen|artist_header.ans|1|1-14"
  "CoderHeaderScreen|coder_header.ans|1|1-14"
  "MusicianHeaderScreen|musician_header.ans|1|1-14"
  "CommonFormScreen|common_form.ans|2|16-24"
  "ArtistFormScreen|artist_form.ans|2|2-24"
  "CoderFormScreen|coder_form.ans|2|2-24"
  "MusicianFormScreen|musician_form.ans|2|2-24"
  "CreditsScreen|credits.ans|1|2-22"
  "AdEndScreen|ad_end.ans|2|2-23"
)

foreach(entry IN LISTS MORVA_SCREENS)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 screen_name)
  list(GET fields 1 screen_art)
  list(GET fields 2 screen_dest)
  list(GET fields 3 screen_rows)
  set(screen_source ${MORVA_GENERATED}/${screen_name}.cpp)
  add_custom_command(
    OUTPUT ${screen_source}
    COMMAND ans2crunch --name ${screen_name} --dest-row ${screen_dest} --rows ${screen_rows}
            ${CMAKE_CURRENT_LIST_DIR}/art/${screen_art} ${screen_source}
    DEPENDS ans2crunch ${CMAKE_CURRENT_LIST_DIR}/art/${screen_art}
    COMMENT "Converting ${screen_art} to ${screen_name}"
    VERBATIM)
  list(APPEND MORVA_ASSET_SOURCES ${screen_source})
endforeach()
