# Package validation against real signed packages: the variants made from the setup program by
# the build-machine tools (demo/package.cmake, tools/make-test-packages.sh).
if(WIN32)
  vx_test(NAME validation_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/validation_test.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/test_packages.cpp)
  vx_add_resources(validation_test)  # the messages under test come from the string table
  add_dependencies(validation_test valmox2-test-packages)
endif()
