# Installs the build into a folder of its own, as cmake --install would for
# the prefix it was configured with, and checks that the settings and the
# service's options land where the command reads them.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD}
    OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${err}")
endif()
# The path the built command reads when none is named, as its help says.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SPINDREL_SETTINGS= ${COMMAND} --help
    OUTPUT_VARIABLE help)
string(REPLACE "\n" " " help "${help}")
if(NOT help MATCHES "else ([^ ]+spindrel\\.settings)\\.")
    message(FATAL_ERROR "the help names no default settings file:\n${help}")
endif()
set(read ${CMAKE_MATCH_1})
if(NOT EXISTS ${STAGE}${read})
    file(GLOB_RECURSE installed RELATIVE ${STAGE} ${STAGE}/*spindrel.settings)
    message(FATAL_ERROR "the command reads ${read}; the install wrote ${installed}")
endif()
file(READ ${STAGE}${read} written)
file(READ ${SHIPPED} shipped)
if(NOT written STREQUAL shipped)
    message(FATAL_ERROR "${read} is not the Linux host's shipped settings")
endif()
if(NOT EXISTS ${STAGE}${OPTIONS})
    message(FATAL_ERROR "the install wrote no ${OPTIONS}, which the unit reads")
endif()
file(REMOVE_RECURSE ${STAGE})
