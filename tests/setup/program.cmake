# setup.exe as a whole: packages made by the packing tool, the program run from scripts.
add_library(setup_test_control SHARED test_control.cpp)
target_include_directories(setup_test_control PRIVATE $<TARGET_PROPERTY:plat_registry,INTERFACE_INCLUDE_DIRECTORIES>)
suite_test(setup_program_test SOURCES program_test.cpp LIBS setup_app plat_registry)
if(TARGET setup_program_test)
  add_dependencies(setup_program_test setup suite_pack setup_test_control unwise)
  target_compile_definitions(setup_program_test PRIVATE
    "PACK_TOOL=\"$<TARGET_FILE:suite_pack>\""
    "SETUP_PROGRAM=\"$<TARGET_FILE:setup>\""
    "UNWISE_PROGRAM=\"$<TARGET_FILE:unwise>\""
    "TEST_CONTROL=\"$<TARGET_FILE:setup_test_control>\"")
  find_program(XVFB_PROGRAM Xvfb)
  if(XVFB_PROGRAM)
    target_compile_definitions(setup_program_test PRIVATE "XVFB_PROGRAM=\"${XVFB_PROGRAM}\"")
  endif()
endif()
