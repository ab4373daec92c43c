# The settings reference holds the table of the Linux keys exactly as the
# key table makes it (spindrel_manual --settings-table); see
# tests/CMakeLists.txt.
execute_process(COMMAND ${MANUAL} --settings-table
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR table STREQUAL "")
    message(FATAL_ERROR "spindrel_manual --settings-table failed: ${status}")
endif()
file(READ ${REFERENCE} reference)
string(FIND "${reference}" "${table}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${REFERENCE} lacks the Linux keys' table as their rows make it:\n${table}")
endif()
