# Build steps that run the packing tool (target suite_pack, defined in tools/pack).
include_guard(GLOBAL)

# suite_kmrw_container(OUTPUT <file> INPUT <file> NAME <member name>)
# Writes a one-member KMRW container of INPUT (a path or a generator expression such as
# $<TARGET_FILE:unwise>). Add OUTPUT to a target's sources or DEPENDS to have it built.
function(suite_kmrw_container)
  cmake_parse_arguments(K "" "OUTPUT;INPUT;NAME" "" ${ARGN})
  if(NOT K_OUTPUT OR NOT K_INPUT OR NOT K_NAME)
    message(FATAL_ERROR "suite_kmrw_container needs OUTPUT, INPUT and NAME")
  endif()
  add_custom_command(OUTPUT ${K_OUTPUT}
    COMMAND $<TARGET_FILE:suite_pack> kmrw --input ${K_INPUT} --name ${K_NAME} --output ${K_OUTPUT}
    DEPENDS suite_pack ${K_INPUT}
    COMMENT "Packing ${K_NAME} into a KMRW container"
    VERBATIM)
endfunction()

# suite_setup_package(OUTPUT <file> MANIFEST <file> IMAGE <setup program> [DEPENDS <files>...])
# Writes a setup program file: the image with the manifest's data appended.
function(suite_setup_package)
  cmake_parse_arguments(P "" "OUTPUT;MANIFEST;IMAGE" "DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND $<TARGET_FILE:suite_pack> setup --manifest ${P_MANIFEST} --image ${P_IMAGE} --output ${P_OUTPUT}
    DEPENDS suite_pack ${P_MANIFEST} ${P_IMAGE} ${P_DEPENDS}
    COMMENT "Packing the setup program ${P_OUTPUT}"
    VERBATIM)
endfunction()
