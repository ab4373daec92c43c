# Installs SOURCE as TARGET (an absolute path) unless a file is there
# already: a file the user may have edited is never overwritten; the new one
# goes beside it as TARGET.new, and the install says so. Run by cmake
# --install, where DESTDIR comes first.
set(installed "$ENV{DESTDIR}${TARGET}")
get_filename_component(folder "${TARGET}" DIRECTORY)
get_filename_component(name "${TARGET}" NAME)
if(EXISTS "${installed}")
    file(READ "${installed}" kept)
    file(READ "${SOURCE}" shipped)
    if(kept STREQUAL shipped)
        message(STATUS "Up-to-date: ${installed}")
        return()
    endif()
    file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${SOURCE}" RENAME "${name}.new")
    message(STATUS "Kept: ${installed}, which is not the shipped file; the shipped one is "
                   "${installed}.new")
else()
    file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${SOURCE}" RENAME "${name}")
endif()
