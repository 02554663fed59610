# Compresses IN into OUT as Debian wants its documentation: the best
# compression, with no name or time stamp in the header.
execute_process(COMMAND ${GZIP} -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${IN}")
endif()
