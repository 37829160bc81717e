# File system access: the path rules (pure) and the wrappers over the file-system calls.
target_sources(vx_pure PRIVATE ${CMAKE_CURRENT_LIST_DIR}/path.cpp)
if(WIN32)
  target_sources(vx_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/long_path.cpp ${CMAKE_CURRENT_LIST_DIR}/fs.cpp ${CMAKE_CURRENT_LIST_DIR}/file_handle.cpp)
endif()
