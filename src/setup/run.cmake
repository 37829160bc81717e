# The setup run: context, command line, start-up and the process entry.
if(WIN32)
  target_sources(vx_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/setup_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_identity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dll_search.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/direct_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_run.cpp)

  add_executable(valmox2-setup WIN32 ${CMAKE_CURRENT_LIST_DIR}/entry.cpp)
  target_link_libraries(valmox2-setup PRIVATE vx_win)
  vx_add_resources(valmox2-setup)
  # A map of the image so that its growth shows from build to build.
  target_link_options(valmox2-setup PRIVATE -mwindows -s -Wl,-Map=${CMAKE_BINARY_DIR}/bin/valmox2-setup.map)
endif()
