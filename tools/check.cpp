// spindrel check: will the add-on take a settings file, and what will it
// ignore? Diagnostics follow the compilers' convention.
#include "Cli.h"
#include "SettingsDiagnostics.h"

#include <Spindrel.h>

#include <iostream>

int RunCheck(const Arguments& arguments)
{
    VerbOptions options;
    // On failure the options are not read; the exit status is that of a usage error.
    if (!ParseVerb({"check", "--quiet", false, "settings file", kSpindrelSettingsPath}, arguments,
                   &options)) {
        return kExitUsage;
    }
    const bool quiet = options.flag;
    const std::string& path = options.file;

    const SettingsSource source(path);
    size_t warnings = 0;
    for (const Diagnostic& diagnostic : DiagnoseSettings(source)) {
        if (diagnostic.severity == Diagnostic::Warning) {
            // Counted before the quiet test, so --quiet hides the text of warnings while errors
            // still reach the print below.
            warnings++;
            if (quiet)
                continue;
        }
        PrintDiagnostic(source, diagnostic, std::cout);
    }
    // Tested after the loop, so the reasons for a refusal are printed before the exit. Warnings
    // alone do not change the status: a file with three warnings still ends in kExitOk.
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
