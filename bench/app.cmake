# The main window's preview pane over a folder of camera pictures.
add_executable(bench_app_preview ${CMAKE_CURRENT_SOURCE_DIR}/app/bench_preview.cpp)
target_link_libraries(bench_app_preview PRIVATE nembrel_widgets Qt6::Test)
