# Hostile saves: empty, binary, cut off, huge, markers in the wrong case; each one loaded and
# written through the handlers in the headless window, natively and (cross-compiled) under Wine.
zt_add_test(hostile_saves_test hostile_saves_test.cpp save_tree.cpp test_files.cpp LIBS zt_headless)
target_compile_definitions(hostile_saves_test PRIVATE ZT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
