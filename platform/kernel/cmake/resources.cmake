# suite_add_resource(<target> TYPE <type> ID <id> FILE <path> [DEPENDS <targets>...])
#
# Compiles the bytes of a file into <target> as a resource that FindResourceA finds.
#   TYPE  an integer (14), a standard name (RT_GROUP_ICON, RT_DIALOG, ...) or a text type (EXE, PIC, AVI)
#   ID    an integer (138) or a text name (MAINICON)
#   FILE  the file; relative paths start at the calling folder. A file made by the build names the
#         targets that make it in DEPENDS.
# The bytes are taken with the assembler's .incbin, so large files cost nothing at configure time,
# and the resource is rebuilt whenever the file changes.
function(suite_add_resource target)
  cmake_parse_arguments(R "" "TYPE;ID;FILE" "DEPENDS" ${ARGN})
  if(NOT R_TYPE OR NOT DEFINED R_ID OR NOT R_FILE)
    message(FATAL_ERROR "suite_add_resource(${target}): TYPE, ID and FILE are required")
  endif()
  foreach(part TYPE ID)
    set(v "${R_${part}}")
    if(v MATCHES "^[0-9]+$")
      set(expr_${part} "MAKEINTRESOURCEA(${v})")
    elseif(v MATCHES "^RT_[A-Z_]+$")
      set(expr_${part} "${v}")
    elseif(v MATCHES "^[A-Za-z0-9_#. -]+$")
      set(expr_${part} "\"${v}\"")
    else()
      message(FATAL_ERROR "suite_add_resource(${target}): ${part} '${v}' is not an integer or a plain name")
    endif()
  endforeach()
  get_filename_component(file "${R_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(file MATCHES "[\"\\\\]")
    message(FATAL_ERROR "suite_add_resource(${target}): the path of ${file} holds a quote or backslash")
  endif()
  string(MAKE_C_IDENTIFIER "${target}_${R_TYPE}_${R_ID}" ident)
  set(sym "suite_res_${ident}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/resources/${ident}.cpp")
  file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// Made by suite_add_resource: ${R_TYPE} ${R_ID} from ${file}
#include \"resources.h\"

__asm__(\".pushsection .rodata.@sym@,\\\"a\\\",@progbits\\n\"
        \".balign 16\\n\"
        \"@sym@_begin:\\n\"
        \".incbin \\\"@file@\\\"\\n\"
        \"@sym@_end:\\n\"
        \".byte 0\\n\"
        \".popsection\\n\");
extern \"C\" const unsigned char @sym@_begin[];
extern \"C\" const unsigned char @sym@_end[];

SUITE_RESOURCE(@expr_TYPE@, @expr_ID@, @sym@_begin, (size_t)(@sym@_end - @sym@_begin));
")
  target_sources(${target} PRIVATE "${out}")
  set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${file}")
  if(R_DEPENDS)
    add_dependencies(${target} ${R_DEPENDS})
  endif()
endfunction()
