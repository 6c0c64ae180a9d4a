# Filters of the image editor on camera-sized and preview-sized pictures.
add_executable(bench_imaging_filters ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_filters.cpp)
target_link_libraries(bench_imaging_filters PRIVATE nembrel_core)

# The colour corrections preview and the immediate transforms in the editor window.
add_executable(bench_imaging_color_preview ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_color_preview.cpp)
target_link_libraries(bench_imaging_color_preview PRIVATE nembrel_widgets)
