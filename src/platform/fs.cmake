# File system access: the path rules (pure) and the wrappers over the file-system calls.
target_sources(vx_pure PRIVATE ${CMAKE_CURRENT_LIST_DIR}/path.cpp)
