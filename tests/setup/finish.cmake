# The finish page, run in the real sheet with all five page templates.
suite_test(setup_finish_test SOURCES finish_test.cpp LIBS setup_wizard)
if(TARGET setup_finish_test)
  setup_add_window_resources(setup_finish_test)
  setup_add_wizard_resources(setup_finish_test)
endif()
