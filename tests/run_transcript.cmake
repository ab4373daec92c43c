# Runs one transcript; see tests/CMakeLists.txt for the files it reads.
get_filename_component(dir ${INPUT} DIRECTORY)
get_filename_component(name ${INPUT} NAME_WE)
get_filename_component(file ${INPUT} NAME)
get_filename_component(extension ${INPUT} LAST_EXT)
set(stem ${dir}/${name})

if(extension STREQUAL ".events")
    set(words replay)
else()
    set(words check)
endif()
if(EXISTS ${stem}.args)
    file(READ ${stem}.args args)
    string(STRIP "${args}" args)
    separate_arguments(words UNIX_COMMAND "${args}")
endif()

execute_process(
    COMMAND ${COMMAND} ${words} ${file}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

set(expected_status 0)
if(EXISTS ${stem}.status)
    file(READ ${stem}.status expected_status)
    string(STRIP "${expected_status}" expected_status)
endif()
file(READ ${stem}.out expected_out)

set(failed FALSE)
if(NOT out STREQUAL expected_out)
    message("--- expected standard output:\n${expected_out}--- got:\n${out}---")
    set(failed TRUE)
endif()
if(EXISTS ${stem}.err)
    file(READ ${stem}.err expected_err)
    if(NOT err STREQUAL expected_err)
        message("--- expected standard error:\n${expected_err}--- got:\n${err}---")
        set(failed TRUE)
    endif()
elseif(NOT err STREQUAL "")
    message("--- unexpected standard error:\n${err}---")
    set(failed TRUE)
endif()
if(NOT status STREQUAL expected_status)
    message("--- expected exit status ${expected_status}, got ${status}")
    set(failed TRUE)
endif()
if(failed)
    message(FATAL_ERROR "transcript ${name} differs")
endif()
