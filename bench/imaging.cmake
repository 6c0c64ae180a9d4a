# Filters of the image editor on camera-sized and preview-sized pictures.
add_executable(bench_imaging_filters ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_filters.cpp)
target_link_libraries(bench_imaging_filters PRIVATE nembrel_core)
# Files that declare huge pictures: how fast and how lean the refusal is.
add_executable(bench_picture_bombs ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_picture_bombs.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/PictureBombs.cpp)
target_include_directories(bench_picture_bombs PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_picture_bombs PRIVATE nembrel_core)

# Settings change to painted preview in the editor's filter dialogs, and the window's thread
# while a filter runs on a camera-sized picture.
add_executable(bench_filter_preview ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_filter_preview.cpp)
target_link_libraries(bench_filter_preview PRIVATE nembrel_widgets)

# The colour corrections preview and the immediate transforms in the editor window.
add_executable(bench_imaging_color_preview ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_color_preview.cpp)
target_link_libraries(bench_imaging_color_preview PRIVATE nembrel_widgets)

# Saving a 12-megapixel JPEG in place, with the journal that makes it survive a crash.
add_executable(bench_save_in_place ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_save_in_place.cpp)
target_link_libraries(bench_save_in_place PRIVATE nembrel_core)
