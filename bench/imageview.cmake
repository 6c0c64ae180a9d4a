# Paint time of the image view and encode time of an undo snapshot.
add_executable(bench_imageview ${CMAKE_CURRENT_LIST_DIR}/imageview/bench_imageview.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/imageview/SilentPrompter.h)
target_link_libraries(bench_imageview PRIVATE nembrel_widgets)
# A pen stroke on a 12-megapixel picture in the editor and opening the editor on a 12-megapixel JPEG.
add_executable(bench_pen_stroke ${CMAKE_CURRENT_LIST_DIR}/imageview/bench_pen_stroke.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/imageview/SilentPrompter.h)
target_link_libraries(bench_pen_stroke PRIVATE nembrel_widgets)
# The longest stall of the editor's window thread for the commands on a whole 12-megapixel picture.
add_executable(bench_editor_blocks ${CMAKE_CURRENT_LIST_DIR}/imageview/bench_editor_blocks.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/imageview/SilentPrompter.h)
target_link_libraries(bench_editor_blocks PRIVATE nembrel_widgets PkgConfig::EXIV2)
