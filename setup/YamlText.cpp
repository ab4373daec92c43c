/*
 * Wraps text in YAML quotes, escaping through BackslashEscaped for double quotes and doubling the
 * quote for single ones.
 */
#include "setup/YamlText.h"

#include "setup/BackslashEscaped.h"

std::string YamlDoubleQuoted(std::string_view text)
{
    return "\"" + BackslashEscaped(text, "\"\\") + "\"";
}

std::string YamlSingleQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}
