/* The tube model data, generated at build time, as read-only data of the library.
   ZBQX_TUBE_MODEL_FILE is the generated file's path. */

    .section .rodata
    .balign 16
    .globl tubeModelData
    .type tubeModelData, @object
tubeModelData:
    .incbin ZBQX_TUBE_MODEL_FILE
tubeModelDataEnd:
    .size tubeModelData, tubeModelDataEnd - tubeModelData

    /* 3,174,057 floats of 4 bytes: anything else is a broken generator. */
    .if (tubeModelDataEnd - tubeModelData) - 12696228
    .error "tube model data has the wrong size"
    .endif

    .section .note.GNU-stack,"",@progbits
