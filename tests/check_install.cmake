# Installs the build into a folder of its own (DESTDIR), as cmake --install
# does for the prefix it was configured with: the settings and the service's
# options land where the command reads them. A second install over edited
# ones keeps the edits, with the shipped files beside them as .new; an
# install into another prefix stops before it writes anything.
function(install_into stage)
    file(REMOVE_RECURSE ${stage})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                            ${CMAKE_COMMAND} --install ${BUILD} ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    set(install_status ${status} PARENT_SCOPE)
    set(install_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(install_again)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                            ${CMAKE_COMMAND} --install ${BUILD}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install over an install failed:\n${out}${err}")
    endif()
    set(install_output "${out}${err}" PARENT_SCOPE)
endfunction()

install_into(${STAGE})
if(NOT install_status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${install_output}")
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
file(READ ${STAGE}${OPTIONS} options)

# Installed again over files the user edited: the edits stay.
foreach(edited ${read} ${OPTIONS})
    file(APPEND ${STAGE}${edited} "# the user's own line\n")
endforeach()
install_again()
install_again()
foreach(edited ${read} ${OPTIONS})
    file(READ ${STAGE}${edited} now)
    if(NOT now MATCHES "# the user's own line\n$")
        message(FATAL_ERROR "an install overwrote the edited ${edited}")
    endif()
    if(NOT EXISTS ${STAGE}${edited}.new)
        message(FATAL_ERROR "an install over the edited ${edited} left no ${edited}.new")
    endif()
    if(NOT install_output MATCHES "Kept: [^\n]*${edited}")
        message(FATAL_ERROR "an install over the edited ${edited} did not say so:\n"
                            "${install_output}")
    endif()
endforeach()
file(READ ${STAGE}${read}.new new)
file(READ ${STAGE}${OPTIONS}.new newOptions)
if(NOT new STREQUAL shipped OR NOT newOptions STREQUAL options)
    message(FATAL_ERROR "the .new files are not the shipped ones")
endif()
file(REMOVE_RECURSE ${STAGE})

# Into another prefix than the configured one: refused, nothing written.
install_into(${STAGE}-destdir --prefix ${STAGE}-prefix)
if(install_status EQUAL 0)
    message(FATAL_ERROR "cmake --install --prefix another folder installed:\n${install_output}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${install_output}")
if(NOT said MATCHES "reconfigure it with -DCMAKE_INSTALL_PREFIX=${STAGE}-prefix")
    message(FATAL_ERROR "the refusal does not say how to install there:\n${install_output}")
endif()
if(EXISTS ${STAGE}-destdir OR EXISTS ${STAGE}-prefix)
    message(FATAL_ERROR "a refused install wrote files")
endif()
