# The add-on built as on its platform: this source tree configured afresh
# with the platform's header tree (platform_headers/, in the platform's
# folder layout, each folder on the compiler's own path as there), and the
# add-on's and the settings library's objects compiled. The platform's
# libraries are not here, so nothing is linked. The build must choose the
# platform's headers by itself, and the compiler's dependency records must
# show that their files were read and that no file of platform/ was.
#
#     cmake -DSOURCE=... -DBUILD=... -P check_platform_build.cmake
set(tree ${SOURCE}/tests/platform_headers)
set(flags "")
foreach(folder add-ons/input_server app interface support)
    string(APPEND flags " -isystem ${tree}/${folder}")
endforeach()

file(REMOVE_RECURSE ${BUILD})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring with the platform's headers failed:\n${out}")
endif()
file(STRINGS ${BUILD}/CMakeCache.txt stand_in REGEX "^SPINDREL_STAND_IN:")
if(NOT stand_in STREQUAL "SPINDREL_STAND_IN:BOOL=OFF")
    message(FATAL_ERROR "the platform's headers were on the path, yet: ${stand_in}")
endif()

# The hosts are left out: only the add-on's targets exist.
execute_process(COMMAND ninja -C ${BUILD} -t targets all OUTPUT_VARIABLE targets)
foreach(host spindrel spindrel_platform spindrel_command)
    if(targets MATCHES "(^|\n)${host}:")
        message(FATAL_ERROR "a build on the platform's headers has the host target ${host}")
    endif()
endforeach()

execute_process(
    COMMAND ninja -C ${BUILD} spindrel_filter spindrel_settings
        addon/CMakeFiles/Spindrel.dir/AddOn.cpp.o
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the add-on does not compile against the platform's headers:\n${out}")
endif()

execute_process(COMMAND ninja -C ${BUILD} -t deps OUTPUT_VARIABLE deps)
foreach(header add-ons/input_server/InputServerFilter.h app/Message.h app/MessageFilter.h
        app/AppDefs.h interface/InterfaceDefs.h support/SupportDefs.h support/Errors.h)
    string(FIND "${deps}" "${tree}/${header}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the platform's ${header} was never read:\n${deps}")
    endif()
endforeach()
string(FIND "${deps}" "${SOURCE}/platform/" at)
if(NOT at EQUAL -1)
    string(SUBSTRING "${deps}" ${at} 200 where)
    message(FATAL_ERROR "a file of the stand-in was read: ${where}")
endif()
foreach(source AddOn.cpp Spindrel.cpp WheelDeltas.cpp SettingsReading.cpp settings_load.c)
    string(FIND "${deps}" "/${source}.o:" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no dependency record for ${source}:\n${deps}")
    endif()
endforeach()
