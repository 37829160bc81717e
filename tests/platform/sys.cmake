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
    ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_quote_arg_win_test.cpp
    ${sys_version_obj})
  add_dependencies(sys_test sys_probe run_limited)
endif()

# The libraries loaded on first use: in the 64-bit prefix, again in the 32-bit prefix the probe
# test also runs in (tests/setup/run.cmake makes it), and in a process where one library is
# missing. They read the signed demo package and their own version resource.
if(WIN32)
  vx_test(NAME sys_library_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sys_test_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_library_test.cpp
    ${sys_version_obj})
  add_dependencies(sys_library_test valmox2-setup-demo)
  add_test(NAME sys_library_test_32bit_windows COMMAND sys_library_test)
  set_tests_properties(sys_library_test_32bit_windows PROPERTIES FIXTURES_REQUIRED wine32 TIMEOUT 300
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix32;VX_EXPECT_WOW64=0;VX_BINARY_DIR=${CMAKE_BINARY_DIR}")

  vx_test(NAME sys_library_missing_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sys_test_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_library_missing_test.cpp)
  add_dependencies(sys_library_missing_test valmox2-setup-demo)
  set_tests_properties(sys_library_missing_test PROPERTIES ENVIRONMENT
    "WINEDLLOVERRIDES=winemenubuilder.exe=d\\;mscoree=d\\;mshtml=d\\;wintrust=d;VX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endif()
