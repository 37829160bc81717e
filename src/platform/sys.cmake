# The system services: registry, file versions, Windows version, WOW64, services, tokens,
# processes, the console and the run-time resolved entry points.
target_sources(vx_pure PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/quote_arg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows_class.cpp)
if(WIN32)
  target_sources(vx_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/system_library.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_points.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_class_win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/token.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wow64.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_version.cpp)
endif()
