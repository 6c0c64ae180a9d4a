# Search benchmarks: the command-line search compared with GNU find (and fd when
# installed) by search/search_vs_find.sh, and the hit list model at a million rows.
add_executable(bench_search_find ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_find.cpp)
target_link_libraries(bench_search_find PRIVATE nembrel_core)

add_executable(bench_search_model ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_model.cpp)
target_link_libraries(bench_search_model PRIVATE nembrel_core)

add_executable(bench_search_grid ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_grid.cpp)
target_link_libraries(bench_search_grid PRIVATE nembrel_widgets)

add_executable(bench_search_walkcache ${CMAKE_CURRENT_SOURCE_DIR}/search/bench_walkcache.cpp)
target_link_libraries(bench_search_walkcache PRIVATE nembrel_core)
