# The setup run in process under Wine: the command-line parser, the environment probe and the
# context. The probe runs in the 64-bit prefix (WOW64) and again in a 32-bit prefix.
vx_test(NAME setup_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
vx_test(NAME setup_probe_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/probe_test.cpp)
if(WIN32)
  vx_add_resources(setup_probe_test)  # the probe reads this program's own version

  set(prefix32 ${CMAKE_BINARY_DIR}/wineprefix32)
  add_test(NAME wineprefix32_create
    COMMAND env WINEARCH=win32 WINEPREFIX=${prefix32} bash ${CMAKE_SOURCE_DIR}/tools/wine-prefix.sh)
  add_test(NAME wineprefix32_stop COMMAND sh -c "WINEPREFIX=${prefix32} wineserver -k || true")
  set_tests_properties(wineprefix32_create PROPERTIES FIXTURES_SETUP wine32 TIMEOUT 300)
  set_tests_properties(wineprefix32_stop PROPERTIES FIXTURES_CLEANUP wine32)
  add_test(NAME setup_probe_test_32bit_windows COMMAND setup_probe_test)
  set_tests_properties(setup_probe_test_32bit_windows PROPERTIES
    FIXTURES_REQUIRED wine32 TIMEOUT 300 ENVIRONMENT "WINEPREFIX=${prefix32};VX_EXPECT_WOW64=0")
endif()

# The import table of the built program, read on the build machine.
if(WIN32)
  add_test(NAME setup_imports_test
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/imports_test.sh $<TARGET_FILE:valmox2-setup> ${CMAKE_CURRENT_LIST_DIR}/xp_imports.txt)
  # The uninstaller goes into every package and runs on the same systems: the same rules.
  add_test(NAME uninstall_imports_test
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/imports_test.sh $<TARGET_FILE:uninstaller> ${CMAKE_CURRENT_LIST_DIR}/xp_imports.txt)

  # The size of the built program against its budget, from the image and the linker map; the
  # C++ exception machinery, the library's string instantiations and MinGW's own printf must stay
  # out of it (each is tens of kilobytes, and any one of them coming back means a runtime
  # replacement in src/log/cxx_runtime.cpp or the library settings in cxx_library_config.h no
  # longer take effect).
  add_test(NAME setup_size_test
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/size-report.py --exe $<TARGET_FILE:valmox2-setup>
      --map ${CMAKE_BINARY_DIR}/bin/valmox2-setup.map --budget 204800
      --forbid libgcc_eh.a --forbid eh_throw.o --forbid cp-demangle.o --forbid string-inst.o
      --forbid mingw_pformat.o)
endif()

# The hand-over to the elevated copy, with a stand-in for the copy (tests/fixtures/restart_child).
if(WIN32)
  vx_test(NAME setup_restart_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/restart_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp)
  add_dependencies(setup_restart_test restart_child)
  # Its stand-in copy uses the temporary and local application data folders the setup uses.
  set_tests_properties(setup_restart_test PROPERTIES RESOURCE_LOCK installation)
endif()

# The elevated copy's settings-file run in process, with real files.
vx_test(NAME setup_settings_file_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_run_test.cpp)
if(WIN32)
  vx_add_resources(setup_settings_file_run_test)  # the validation's messages come from the string table
endif()
