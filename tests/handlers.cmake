# The headless window and the tests of the save handlers, run natively and (cross-compiled)
# under Wine.

# The headless window: the control and event tables of the real window without a screen.
add_library(zt_headless STATIC ${PROJECT_SOURCE_DIR}/shell/headless/headless_window.cpp)
target_link_libraries(zt_headless PUBLIC zt_shell_core)

zt_add_test(integer_input_test integer_input_test.cpp LIBS zt_headless)
zt_add_test(headless_window_test headless_window_test.cpp LIBS zt_headless)
zt_add_test(handlers_test handlers_test.cpp save_tree.cpp test_files.cpp LIBS zt_headless)
target_compile_definitions(handlers_test PRIVATE ZT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

# The cost of a tick and of a press against plain reading, decoding, encoding and writing
# (scripts/bench-handlers). Not built by default.
add_executable(handlers_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/handlers_bench.cpp
               save_tree.cpp test_files.cpp)
target_link_libraries(handlers_bench PRIVATE zt_headless)
target_compile_definitions(handlers_bench PRIVATE ZT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
if(WIN32)
  target_link_libraries(handlers_bench PRIVATE zt_shell_win32)
endif()
