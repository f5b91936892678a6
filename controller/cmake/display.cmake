# The display module's build-time font table, its tools (frame to PNG, widget gallery) and its
# benchmark.

# font_table_gen turns the system's unifont into the glyph table compiled into vornctl_core; no
# font data lives in the repository.
find_file(VORN_UNIFONT_HEX unifont.hex PATHS /usr/share/unifont NO_DEFAULT_PATH REQUIRED)
add_executable(font_table_gen ${CMAKE_CURRENT_SOURCE_DIR}/tools/font_table_gen.cpp)
set(VORN_FONT_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/display/font_table.cpp)
add_custom_command(
  OUTPUT ${VORN_FONT_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated/display
  COMMAND font_table_gen ${VORN_UNIFONT_HEX} ${VORN_FONT_TABLE}
  DEPENDS font_table_gen ${VORN_UNIFONT_HEX}
  COMMENT "Generating the display font table from unifont"
  VERBATIM)
target_sources(vornctl_core PRIVATE ${VORN_FONT_TABLE})

# Tools to look at frames: frame_to_png converts a saved frame, display_gallery draws sample
# screens with the widgets.
find_package(PNG REQUIRED)
add_library(vorn_frame_png STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tools/frame_png.cpp)
target_include_directories(vorn_frame_png PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_link_libraries(vorn_frame_png PUBLIC PNG::PNG)
add_executable(frame_to_png ${CMAKE_CURRENT_SOURCE_DIR}/tools/frame_to_png.cpp)
target_link_libraries(frame_to_png PRIVATE vorn_frame_png)
add_executable(display_gallery ${CMAKE_CURRENT_SOURCE_DIR}/tools/display_gallery.cpp)
target_link_libraries(display_gallery PRIVATE vornctl_core vorn_frame_png)

# One display pass: text frame and layer composition (goal: well under 1% of 23 ms).
vorn_add_bench(display_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/display_bench.cpp
               ${PROJECT_SOURCE_DIR}/bench/alloc_count.cpp LIBS vornctl_core)
