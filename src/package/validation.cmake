# Package validation: the embedded signature and its signer, the system's trust verdict, the
# file digest and the failure messages.
if(WIN32)
  target_sources(vx_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/signature.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_digest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/validate_package.cpp)
endif()
