# The path rules run natively under the sanitizers too; the file-system calls run under Wine.
vx_test(NAME path_test PURE SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_test.cpp)
vx_test(NAME fs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fs_test.cpp)
vx_test(NAME file_handle_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_handle_test.cpp)
# The path rules are compiled into the fuzzer itself so that they carry its coverage instrumentation.
vx_fuzzer(NAME path_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_fuzzer.cpp ${CMAKE_SOURCE_DIR}/src/platform/path.cpp
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/path_seeds SECONDS 30)
