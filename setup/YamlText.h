// Text written into the YAML files setup writes, quoted so that every
// reader takes it back as it stands.
#ifndef SPINDREL_YAML_TEXT_H
#define SPINDREL_YAML_TEXT_H

#include <string>
#include <string_view>

// A double-quoted scalar: quotes and backslashes escaped, control characters
// and DEL as \xNN; other bytes as they are (the kernel's names are UTF-8).
std::string YamlDoubleQuoted(std::string_view text);
// A single-quoted scalar, for printable text such as a shell command or a
// regular expression: only a quote is doubled.
std::string YamlSingleQuoted(std::string_view text);

#endif // SPINDREL_YAML_TEXT_H
