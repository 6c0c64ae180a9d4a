# Settings store: parsing, look-ups and one write for files of 10,000 and 100,000 keys.
add_executable(bench_base_settings ${CMAKE_CURRENT_SOURCE_DIR}/base/bench_settings.cpp)
target_link_libraries(bench_base_settings PRIVATE nembrel_core)
