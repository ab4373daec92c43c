// spindrel check: will the add-on take a settings file, and what will it
// ignore? Diagnostics follow the compilers' convention.
#include "Cli.h"
#include "SettingsDiagnostics.h"

#include <Spindrel.h>

#include <iostream>

int RunCheck(const Arguments& arguments)
{
    bool quiet = false;
    std::string path = kSpindrelSettingsPath;
    bool havePath = false;
    for (const std::string& argument : arguments) {
        if (argument == "--quiet" || argument == "-q") {
            quiet = true;
        } else if (argument.rfind("-", 0) == 0) {
            return UsageError("check: unknown option \"" + argument + "\"");
        } else if (havePath) {
            return UsageError("check: more than one settings file");
        } else {
            path = argument;
            havePath = true;
        }
    }

    const SettingsSource source(path);
    size_t warnings = 0;
    for (const Diagnostic& diagnostic : DiagnoseSettings(source)) {
        if (diagnostic.severity == Diagnostic::Warning) {
            warnings++;
            if (quiet)
                continue;
        }
        PrintDiagnostic(source, diagnostic, std::cout);
    }
    if (source.Handle() == nullptr)
        return kExitFindings;
    if (!quiet) {
        std::cout << path << ": the add-on takes this file";
        if (warnings > 0)
            std::cout << " (" << warnings << (warnings == 1 ? " warning" : " warnings") << ')';
        std::cout << '\n';
    }
    return kExitOk;
}
