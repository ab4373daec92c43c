/*
 * Reports usage errors and turns a verb's arguments into options under the rules of its grammar.
 * ParseVerb puts the defaults in first, lets arguments override them, and stops at the first one
 * that does not fit, after UsageError has printed why.
 */
#include "Cli.h"

#include <Spindrel.h>

#include <iostream>

int UsageError(const std::string& message)
{
    std::cerr << "spindrel: " << message << "\nTry 'spindrel --help' for more information.\n";
    return kExitUsage;
}

bool ParseVerb(const VerbGrammar& grammar, const Arguments& arguments, VerbOptions* options)
{
    const std::string verb = grammar.verb;
    options->settingsPath = kSpindrelSettingsPath;
    options->file = grammar.defaultFile != nullptr ? grammar.defaultFile : "";
    bool haveFile = false;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        if (grammar.flag != nullptr && argument == grammar.flag) {
            options->flag = true;
        } else if (grammar.takesSettings && argument == "--settings") {
            // The word after --settings is taken whatever it looks like, even with a leading dash,
            // and a later --settings replaces an earlier one.
            if (++i == arguments.size()) {
                UsageError(verb + ": --settings needs a settings file");
                return false;
            }
            options->settingsPath = arguments[i];
        } else if (argument != "-" && argument.rfind("-", 0) == 0) {
            UsageError(verb + ": unknown option \"" + argument + "\"");
            return false;
        } else if (grammar.fileWhat == nullptr || haveFile) {
            // Reached by a file for a verb that takes none, or by a second file.
            UsageError(verb + ": unexpected \"" + argument + "\"" +
                       (grammar.fileWhat != nullptr
                            ? std::string("; one ") + grammar.fileWhat + " at most"
                            : std::string()));
            return false;
        } else {
            options->file = argument;
            haveFile = true;
        }
    }
    return true;
}
