# Paint time of the image view and encode time of an undo snapshot.
add_executable(bench_imageview ${CMAKE_CURRENT_LIST_DIR}/imageview/bench_imageview.cpp)
target_link_libraries(bench_imageview PRIVATE nembrel_widgets)
