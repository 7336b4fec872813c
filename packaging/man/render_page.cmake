# Turns a manual page written in scdoc into roff, with hyphenation off for the whole page: the
# man macros turn it back on at .TH, after scdoc's own .nh, and then break German words by
# English rules.
#   cmake -DSCDOC=scdoc -DINPUT=page.scd -DOUTPUT=page -P render_page.cmake
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_VARIABLE roff RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "scdoc failed on ${INPUT}")
endif()
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" roff "${roff}")
if(NOT roff MATCHES "\n\\.TH [^\n]*\n\\.nh\n")
    message(FATAL_ERROR "${INPUT} gives no .TH line")
endif()
file(WRITE ${OUTPUT} "${roff}")
