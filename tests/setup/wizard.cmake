# The wizard sheet with its welcome and agreement pages, run with all five page templates.
suite_test(setup_wizard_test SOURCES wizard_test.cpp LIBS setup_wizard)
if(TARGET setup_wizard_test)
  setup_add_window_resources(setup_wizard_test)
  setup_add_wizard_resources(setup_wizard_test)
endif()
