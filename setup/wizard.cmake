# The wizard: the sheet, the base of its pages, the welcome and agreement pages.
add_library(setup_wizard STATIC WizardSheet.cpp Step1.cpp Step2.cpp)
target_include_directories(setup_wizard PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(setup_wizard PUBLIC setup_windows setup_app setupcommon plat_mfcwin)

# Embeds the templates of the five wizard pages into a program or test.
function(setup_add_wizard_resources target)
  foreach(_id 129 130 131 132 133)
    suite_add_resource(${target} TYPE RT_DIALOG ID ${_id} FILE ${SETUP_RESOURCE_DIR}/step${_id}.dlg)
  endforeach()
endfunction()
