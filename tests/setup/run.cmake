# The setup run in process under Wine: the command-line parser and the environment probe.
vx_test(NAME setup_run_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
