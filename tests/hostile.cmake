# Hostile saves: empty, binary, cut off, huge, markers in the wrong case; each one loaded and
# written through the handlers in the headless window, natively and (cross-compiled) under Wine.
zt_add_test(hostile_saves_test hostile_saves_test.cpp save_tree.cpp test_files.cpp LIBS zt_headless)
target_compile_definitions(hostile_saves_test PRIVATE ZT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

# Peak memory of a load and a press on large hostile saves (scripts/bench-memory). Native only:
# it measures with getrusage. Not built by default.
if(NOT WIN32)
  add_executable(hostile_memory EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/hostile_memory.cpp
                 save_tree.cpp test_files.cpp)
  target_link_libraries(hostile_memory PRIVATE zt_headless)
  target_compile_definitions(hostile_memory PRIVATE ZT_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
endif()
