# The destination page and its folder browser, run in the real sheet with all five page templates.
suite_test(setup_destination_test SOURCES destination_test.cpp LIBS setup_wizard)
if(TARGET setup_destination_test)
  setup_add_window_resources(setup_destination_test)
  setup_add_wizard_resources(setup_destination_test)
endif()
