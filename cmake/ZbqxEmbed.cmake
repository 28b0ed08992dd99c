# Embeds a binary file into a target as read-only data, through an assembler .incbin:
# the data never passes through the compiler as a C array.
#   zbqx_embed_binary(TARGET target SYMBOL name FILE path [DEPENDS target-or-file...])
# defines the symbols `name` (const unsigned char[]) and `name_size` (const unsigned long).
function(zbqx_embed_binary)
    cmake_parse_arguments(EMBED "" "TARGET;SYMBOL;FILE" "DEPENDS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded/${EMBED_SYMBOL}.S)
    file(WRITE ${source}.in
"    .section .rodata
    .balign 16
    .globl ${EMBED_SYMBOL}
    .type ${EMBED_SYMBOL}, @object
${EMBED_SYMBOL}:
    .incbin \"${EMBED_FILE}\"
${EMBED_SYMBOL}_end:
    .size ${EMBED_SYMBOL}, ${EMBED_SYMBOL}_end - ${EMBED_SYMBOL}
    .balign 8
    .globl ${EMBED_SYMBOL}_size
    .type ${EMBED_SYMBOL}_size, @object
${EMBED_SYMBOL}_size:
    .quad ${EMBED_SYMBOL}_end - ${EMBED_SYMBOL}
    .size ${EMBED_SYMBOL}_size, 8
    .section .note.GNU-stack,\"\",@progbits
")
    configure_file(${source}.in ${source} COPYONLY)
    target_sources(${EMBED_TARGET} PRIVATE ${source})
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${EMBED_FILE})
    foreach(dep IN LISTS EMBED_DEPENDS)
        if(TARGET ${dep})
            add_dependencies(${EMBED_TARGET} ${dep})
        endif()
    endforeach()
endfunction()
