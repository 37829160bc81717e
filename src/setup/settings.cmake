# The install and update settings sets (no Windows header) and the Windows default of
# install.as_admin, which asks the process token.
target_sources(vx_pure PRIVATE ${CMAKE_CURRENT_LIST_DIR}/settings_sets.cpp)
if(WIN32 AND EXISTS ${CMAKE_SOURCE_DIR}/src/platform/token.h)
  target_sources(vx_win PRIVATE ${CMAKE_CURRENT_LIST_DIR}/settings_defaults_win.cpp)
endif()
