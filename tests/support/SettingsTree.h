// A loaded settings tree written out compactly, so that a test can state a
// whole expected tree in one string: each parameter is its name followed by
// each value in brackets and its block in braces; parameters are separated by
// spaces. A line feed in a word is written \n, a carriage return \r.
//
//     "a b c; dev {speed 2}"   gives   "a[b][c] dev{speed[2]}"
#ifndef SPINDREL_TEST_SETTINGS_TREE_H
#define SPINDREL_TEST_SETTINGS_TREE_H

#include <settings_file.h>

#include <string>

inline std::string DumpWord(const char* word)
{
    std::string out;
    for (; *word != '\0'; word++) {
        if (*word == '\n')
            out += "\\n";
        else if (*word == '\r')
            out += "\\r";
        else
            out += *word;
    }
    return out;
}

inline std::string DumpParameters(const settings_parameter* parameters, int32 count)
{
    std::string out;
    for (int32 i = 0; i < count; i++) {
        const settings_parameter& parameter = parameters[i];
        if (i > 0)
            out += ' ';
        out += DumpWord(parameter.name);
        for (int32 v = 0; v < parameter.value_count; v++)
            out += '[' + DumpWord(parameter.values[v]) + ']';
        if (parameter.value_count == 0 && parameter.values != nullptr)
            out += "[!non-null empty array!]";
        if (parameter.parameter_count > 0)
            out += '{' + DumpParameters(parameter.parameters, parameter.parameter_count) + '}';
        else if (parameter.parameters != nullptr)
            out += "{!non-null empty array!}";
    }
    return out;
}

inline std::string DumpSettings(const loaded_settings* handle)
{
    return DumpParameters(handle->parameters, handle->parameter_count);
}

#endif // SPINDREL_TEST_SETTINGS_TREE_H
