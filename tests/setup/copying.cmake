# The copying page and its run in the real sheet, with every template and the copy animation, but
# without the packed uninstaller (so its failure shows).
suite_test(setup_copying_test SOURCES copying_test.cpp LIBS setup_wizard plat_registry)
if(TARGET setup_copying_test)
  setup_add_window_resources(setup_copying_test)
  setup_add_wizard_resources(setup_copying_test)
  setup_add_copy_animation(setup_copying_test)
  set_target_properties(setup_copying_test PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(setup_copying_test setup_test_control)
  target_compile_definitions(setup_copying_test PRIVATE "TEST_CONTROL=\"$<TARGET_FILE:setup_test_control>\"")
endif()
