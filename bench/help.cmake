# Renders a generated help page of about 1 MB and compares with Qt's own HTML import.
add_executable(bench_help ${CMAKE_CURRENT_SOURCE_DIR}/help/bench_help.cpp)
target_link_libraries(bench_help PRIVATE nembrel_core)
