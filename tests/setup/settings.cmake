# The settings sets: written texts against the golden files (compiled in, so that the test needs no
# path that both the host and Wine understand), the binding of the ui. keys, and the Windows default
# of install.as_admin.
set(vx_settings_golden_dir ${CMAKE_SOURCE_DIR}/tests/ini/golden)
set(vx_settings_golden_h ${CMAKE_CURRENT_BINARY_DIR}/settings_golden.h)
set(vx_settings_golden_text "#pragma once\n#include <string>\n")
foreach(name install_settings update_settings)
  set(file ${vx_settings_golden_dir}/${name}.ini)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND vx_settings_golden_text
    "inline const std::string golden_${name}(\"${escaped}\", sizeof(\"${escaped}\") - 1);\n")
endforeach()
file(CONFIGURE OUTPUT ${vx_settings_golden_h} CONTENT "${vx_settings_golden_text}")

vx_test(NAME settings_sets_test PURE SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_sets_test.cpp)
target_include_directories(settings_sets_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR})

if(WIN32)
  vx_test(NAME settings_defaults_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_defaults_test.cpp)
endif()

# The rule of install folders and groups, natively as well as under Wine.
vx_test(NAME install_folder_rule_test PURE SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/install_folder_rule_test.cpp)
