# The path rules run natively under the sanitizers too; the file-system calls run under Wine.
vx_test(NAME path_test PURE SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_test.cpp)
vx_test(NAME fs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fs_test.cpp)
vx_test(NAME file_handle_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_handle_test.cpp)
