# The two 256-colour pictures, TitlePicture and RotoTexture, made at build time by
# deterministic generators that run on the build machine and pick their colours from the
# default palette of the ROM tables.
if(NOT CMAKE_CROSSCOMPILING)  # a cross build imports the generators (MORVA_HOST_TOOLS)
  find_package(PNG REQUIRED)

  add_library(morva_picture_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tools/picture_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tools/menu_preview.cpp)
  target_include_directories(morva_picture_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tools)
  target_link_libraries(morva_picture_support PUBLIC morva_rom PNG::PNG)

  add_executable(make_title_picture ${CMAKE_CURRENT_LIST_DIR}/tools/make_title_picture.cpp)
  target_link_libraries(make_title_picture PRIVATE morva_picture_support)
  add_executable(make_roto_texture ${CMAKE_CURRENT_LIST_DIR}/tools/make_roto_texture.cpp)
  target_link_libraries(make_roto_texture PRIVATE morva_picture_support)
endif()

add_custom_command(
  OUTPUT ${MORVA_GENERATED}/title_picture.cpp
  COMMAND make_title_picture ${MORVA_GENERATED}/title_picture.cpp
  DEPENDS make_title_picture
  COMMENT "Generating the title picture")
add_custom_command(
  OUTPUT ${MORVA_GENERATED}/roto_texture.cpp
  COMMAND make_roto_texture ${MORVA_GENERATED}/roto_texture.cpp
  DEPENDS make_roto_texture
  COMMENT "Generating the rotozoom texture")
list(APPEND MORVA_ASSET_SOURCES ${MORVA_GENERATED}/title_picture.cpp ${MORVA_GENERATED}/roto_texture.cpp)

if(CMAKE_CROSSCOMPILING)
  return()
endif()
# `cmake --build DIR --target picture_previews` writes PNGs of both pictures to DIR/previews:
# the raw title picture, the title menu as the program shows it, the texture tile (two by two)
# and a few rotozoom frames.
set(MORVA_PREVIEWS ${CMAKE_BINARY_DIR}/previews)
add_custom_target(picture_previews
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVA_PREVIEWS}
  COMMAND make_title_picture --preview ${MORVA_PREVIEWS}/title_picture.png
          --preview-screen ${MORVA_PREVIEWS}/title_menu.png
  COMMAND make_roto_texture --preview ${MORVA_PREVIEWS}/roto_tile.png
          --preview-roto ${MORVA_PREVIEWS}/roto_frames.png
  DEPENDS make_title_picture make_roto_texture
  COMMENT "Writing picture previews to ${MORVA_PREVIEWS}")
