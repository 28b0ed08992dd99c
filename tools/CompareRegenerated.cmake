# Runs the tube model generator again and requires the same bytes as the embedded file.
# -D GENERATOR=<program> -D EXPECTED=<file built in> -D ACTUAL=<scratch file>
execute_process(COMMAND ${GENERATOR} ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differs)
file(REMOVE ${ACTUAL})
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "a second run of the generator wrote different bytes")
endif()
