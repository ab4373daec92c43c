# Runs the command over every shipped example file, and the settings the
# Linux host ships; see tests/CMakeLists.txt.
file(GLOB settings_files ${EXAMPLES}/*.settings)
list(APPEND settings_files ${SHIPPED})
file(GLOB events_files ${EXAMPLES}/*.events)
if(NOT settings_files OR NOT events_files)
    message(FATAL_ERROR "no example files in ${EXAMPLES}")
endif()
foreach(settings ${settings_files})
    execute_process(COMMAND ${COMMAND} check ${settings}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR out MATCHES "warning" OR NOT err STREQUAL "")
        message(FATAL_ERROR "${settings} does not check clean:\n${out}${err}")
    endif()
endforeach()
foreach(events ${events_files})
    foreach(settings ${settings_files})
        execute_process(COMMAND ${COMMAND} replay --settings ${settings} ${events}
            OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
            message(FATAL_ERROR "${events} does not replay cleanly:\n${err}")
        endif()
    endforeach()
endforeach()
