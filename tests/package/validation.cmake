# Package validation against real signed packages, made at build time by the build-machine tools
# (vx-pack, vx-sign and vx-tamper in VX_HOST_TOOLS) from a stub executable image.
if(WIN32 AND VX_HOST_TOOLS)
  add_executable(validation_stub_setup ${CMAKE_CURRENT_LIST_DIR}/validation_stub.cpp)
  target_link_libraries(validation_stub_setup PRIVATE vx_flags)

  set(vx_validation_packages ${CMAKE_BINARY_DIR}/bin/validation-packages)
  add_custom_command(OUTPUT ${vx_validation_packages}/stamp
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/validation_packages.sh ${VX_HOST_TOOLS} ${CMAKE_SOURCE_DIR}
      $<TARGET_FILE:validation_stub_setup> ${vx_validation_packages}
    DEPENDS validation_stub_setup ${CMAKE_CURRENT_LIST_DIR}/validation_packages.sh
      ${CMAKE_SOURCE_DIR}/tools/certs/make-test-certs.sh
      ${VX_HOST_TOOLS}/vx-pack ${VX_HOST_TOOLS}/vx-sign ${VX_HOST_TOOLS}/vx-tamper
    VERBATIM)
  add_custom_target(validation_packages DEPENDS ${vx_validation_packages}/stamp)

  vx_test(NAME validation_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/validation_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp)
  # The string table only: the messages under test come from it.
  target_sources(validation_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/validation_strings.rc)
  target_include_directories(validation_test PRIVATE ${CMAKE_SOURCE_DIR}/src/res)
  add_dependencies(validation_test validation_packages)

  # Through the setup context, once the setup run is part of the build.
  get_target_property(vx_win_sources vx_win SOURCES)
  if(vx_win_sources MATCHES "setup_context\\.cpp")
    target_sources(validation_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/validation_context_test.cpp)
  endif()
endif()
