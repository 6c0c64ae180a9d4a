# Filters of the image editor on camera-sized and preview-sized pictures.
add_executable(bench_imaging_filters ${CMAKE_CURRENT_SOURCE_DIR}/imaging/bench_filters.cpp)
target_link_libraries(bench_imaging_filters PRIVATE nembrel_core)
