# The program setup.exe with every resource it carries.
include(${PROJECT_SOURCE_DIR}/tools/pack/pack.cmake)

# Resource "EXE" 138: the uninstaller in a KMRW container, member "unwise.exe". The uninstaller
# program when the build has one, else a stand-in that does nothing.
add_executable(setup_unwise_standin unwise_standin.cpp)
set(_unwise_program "$<TARGET_FILE:$<IF:$<TARGET_EXISTS:unwise>,unwise,setup_unwise_standin>>")
set(SETUP_UNWISE_CONTAINER ${CMAKE_CURRENT_BINARY_DIR}/unwise.kmrw CACHE INTERNAL "resource EXE 138 of setup")
suite_kmrw_container(OUTPUT ${SETUP_UNWISE_CONTAINER} INPUT ${_unwise_program} NAME unwise.exe)
add_custom_target(setup_unwise_container DEPENDS ${SETUP_UNWISE_CONTAINER})
add_dependencies(setup_unwise_container setup_unwise_standin)

# Embeds every resource of the program: the templates, the icon, the copy animation and the packed
# uninstaller.
function(setup_add_program_resources target)
  setup_add_window_resources(${target})
  setup_add_wizard_resources(${target})
  setup_add_copy_animation(${target})
  suite_add_resource(${target} TYPE EXE ID 138 FILE ${SETUP_UNWISE_CONTAINER} DEPENDS setup_unwise_container)
endfunction()

add_executable(setup SetupMain.cpp)
set_target_properties(setup PROPERTIES OUTPUT_NAME setup.exe)
target_link_libraries(setup PRIVATE setup_app plat_mfcmain)
setup_add_program_resources(setup)
set_target_properties(setup PROPERTIES ENABLE_EXPORTS ON)  # controls it loads call the platform through it
