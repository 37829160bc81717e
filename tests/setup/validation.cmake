# Validation through the setup context, and the messages the setup shows for a failed validation
# (from the string table, so the test carries the resources).
if(WIN32)
  vx_test(NAME setup_validation_test SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/validation_context_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/process_runner.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/test_packages.cpp)
  vx_add_resources(setup_validation_test)
  add_dependencies(setup_validation_test valmox2-test-packages)
endif()
