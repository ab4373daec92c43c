// What every verb of the spindrel command shares.
#ifndef SPINDREL_CLI_H
#define SPINDREL_CLI_H

#include <string>
#include <vector>

// Exit statuses.
enum
{
    kExitOk = 0,
    kExitFindings = 1,
    kExitUsage = 2
};

// Prints "spindrel: MESSAGE" and a pointer to --help on standard error;
// returns kExitUsage.
int UsageError(const std::string& message);

// A verb's arguments after the verb itself.
using Arguments = std::vector<std::string>;

int RunReplay(const Arguments& arguments);
int RunCheck(const Arguments& arguments);
int RunExplain(const Arguments& arguments);
int RunEvdev(const Arguments& arguments);

#endif // SPINDREL_CLI_H
