# The settings reference holds the table of the Linux keys exactly as the
# key table makes it (spindrel_manual --settings-table), and the built-in
# curve as its constant reads (--built-in-curve); see tests/CMakeLists.txt.
file(READ ${REFERENCE} reference)
foreach(part --settings-table --built-in-curve)
    execute_process(COMMAND ${MANUAL} ${part} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR text STREQUAL "")
        message(FATAL_ERROR "spindrel_manual ${part} failed: ${status}")
    endif()
    string(FIND "${reference}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${REFERENCE} lacks, as the code makes it:\n${text}")
    endif()
endforeach()
