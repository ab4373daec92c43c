# Builds the Debian package of a build folder (BUILD) with CPack (CPACK) and
# reads it as dpkg does: what a Linux user installs must all be there.
set(out ${BUILD}/package-test)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CPACK} -G DEB -B ${out} --config ${BUILD}/CPackConfig.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB packages ${out}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${out}, found: ${packages}")
endif()

execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot read ${packages}")
endif()
set(failed FALSE)
foreach(path
        usr/bin/spindrel
        usr/share/man/man1/spindrel.1.gz
        usr/share/bash-completion/completions/spindrel
        usr/lib/udev/rules.d/61-spindrel.rules
        usr/lib/systemd/system/spindrel.service
        usr/share/doc/spindrel/README.md
        usr/share/doc/spindrel/copyright
        usr/share/doc/spindrel/docs/settings.md
        usr/share/doc/spindrel/examples/spindrel.settings
        usr/share/doc/spindrel/examples/udevmon.yaml
        usr/share/doc/spindrel/examples/spindrel-wheels.yaml
        usr/share/doc/spindrel/examples/spindrel-wheels-hi-res.yaml
        usr/share/doc/spindrel/examples/default.events)
    if(NOT contents MATCHES " \\./${path}\n")
        message("--- the package lacks /${path}")
        set(failed TRUE)
    endif()
endforeach()
if(contents MATCHES "add-ons")
    message("--- the package holds the platform's add-on module")
    set(failed TRUE)
endif()

execute_process(COMMAND dpkg-deb --field ${packages} Package Depends Recommends
    OUTPUT_VARIABLE fields)
foreach(field "Package: spindrel" "Depends: .*libc6" "Depends: .*libstdc\\+\\+6"
        "Recommends: interception-tools")
    if(NOT fields MATCHES "${field}")
        message("--- the package's control fields lack ${field}:\n${fields}")
        set(failed TRUE)
    endif()
endforeach()
# Unpacked as dpkg installs it: the command stripped, every relative link of
# the installed documents to a file that is there too, and the licence.
set(root ${out}/root)
execute_process(COMMAND dpkg-deb -x ${packages} ${root} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${packages}")
endif()
execute_process(COMMAND readelf -S ${root}/usr/bin/spindrel OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.symtab|\\.debug_")
    message("--- /usr/bin/spindrel is not stripped")
    set(failed TRUE)
endif()
file(GLOB_RECURSE documents ${root}/usr/share/doc/spindrel/*.md)
foreach(document ${documents})
    file(READ ${document} text)
    string(REGEX MATCHALL "\\]\\([^)#:]+\\)" links "${text}")
    get_filename_component(folder ${document} DIRECTORY)
    foreach(link ${links})
        string(REGEX REPLACE "^\\]\\((.*)\\)$" "\\1" target "${link}")
        if(NOT EXISTS ${folder}/${target})
            message("--- ${document} links to ${target}, which is not installed")
            set(failed TRUE)
        endif()
    endforeach()
endforeach()
file(READ ${root}/usr/share/doc/spindrel/copyright copyright)
if(NOT copyright MATCHES "License: Expat\n Permission is hereby granted")
    message("--- the copyright file does not carry the licence:\n${copyright}")
    set(failed TRUE)
endif()
if(failed)
    message(FATAL_ERROR "the package ${packages} is not as it should be:\n${contents}")
endif()
