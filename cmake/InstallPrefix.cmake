# Stops cmake --install before it writes anything when its prefix is not the
# one the build was configured for: the unit, the command and the files
# they read name the configured paths. Run by cmake --install, with
# CONFIGURED set.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL CONFIGURED)
    message(FATAL_ERROR
            "this build was configured for the prefix ${CONFIGURED}, whose paths the command and "
            "the unit name; reconfigure it with -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} "
            "to install there (nothing was installed)")
endif()
