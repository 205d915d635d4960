# The program setup.exe with every resource it carries.
include(${PROJECT_SOURCE_DIR}/tools/pack/pack.cmake)

# Resource "EXE" 138: the uninstaller unwise.exe in a KMRW container, member "unwise.exe".
set(_unwise_program "$<TARGET_FILE:unwise>")
set(SETUP_UNWISE_CONTAINER ${CMAKE_CURRENT_BINARY_DIR}/unwise.kmrw CACHE INTERNAL "resource EXE 138 of setup")
suite_kmrw_container(OUTPUT ${SETUP_UNWISE_CONTAINER} INPUT ${_unwise_program} NAME unwise.exe)
add_custom_target(setup_unwise_container DEPENDS ${SETUP_UNWISE_CONTAINER})
add_dependencies(setup_unwise_container unwise)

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

# The demo package's pictures (side picture, splash, backdrop), drawn by the build; scripts/demo_setup.sh
# packs them with the demo's files.
add_executable(setup_make_demo_art resources/make_demo_art.cpp)
target_link_libraries(setup_make_demo_art PRIVATE suite_picture_writer)
set(_demo_art ${CMAKE_BINARY_DIR}/artwork/demo)
add_custom_command(
  OUTPUT ${_demo_art}/side.bmp ${_demo_art}/splash.bmp ${_demo_art}/backdrop.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_demo_art}
  COMMAND setup_make_demo_art ${_demo_art}
  DEPENDS setup_make_demo_art
  COMMENT "Drawing the demo package's pictures")
add_custom_target(setup_demo_art ALL DEPENDS ${_demo_art}/side.bmp ${_demo_art}/splash.bmp ${_demo_art}/backdrop.bmp)
