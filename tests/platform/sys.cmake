# Tests of the system services: the pure rules natively and under Wine, the rest under Wine.
vx_test(NAME sys_pure_test PURE SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sys_quote_arg_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_windows_class_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys_version_number_test.cpp)

if(WIN32)
  # The test program carries a version resource of 1.81.23.0 to read back.
  set(sys_version_obj ${CMAKE_CURRENT_BINARY_DIR}/sys_version_rc.obj)
  add_custom_command(OUTPUT ${sys_version_obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_CURRENT_LIST_DIR}/sys_version.rc -o ${sys_version_obj}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sys_version.rc)

  add_executable(sys_probe WIN32 ${CMAKE_CURRENT_LIST_DIR}/sys_probe.cpp)
  target_link_libraries(sys_probe PRIVATE vx_all)

  vx_test(NAME sys_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sys_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_quote_arg_win_test.cpp
    ${sys_version_obj})
  add_dependencies(sys_test sys_probe run_limited)
endif()
