# Writes OUTPUT, a C++ file defining FUNCTION() as the bytes of INPUT, so that
# the file is written once, in the source tree, and the command carries it.
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
# A line of the file is a line of the array.
string(REPLACE "0x0a," "0x0a,\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.new "// Generated from ${INPUT} by daemon/embed_file.cmake.
#include \"${HEADER}\"

namespace {
const unsigned char kBytes[] = {
    ${bytes}
};
} // namespace

std::string_view ${FUNCTION}()
{
    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};
}
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
