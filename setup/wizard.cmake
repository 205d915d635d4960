# The wizard: the sheet, the base of its pages, the welcome and agreement pages.
target_sources(setup_app PRIVATE WizardSheet.cpp Step1.cpp Step2.cpp)
add_library(setup_wizard INTERFACE)
target_link_libraries(setup_wizard INTERFACE setup_app)

# Embeds the templates of the five wizard pages into a program or test.
function(setup_add_wizard_resources target)
  foreach(_id 129 130 131 132 133)
    suite_add_resource(${target} TYPE RT_DIALOG ID ${_id} FILE ${SETUP_RESOURCE_DIR}/step${_id}.dlg)
  endforeach()
endfunction()
