// The files setup writes, and how it writes and removes them under a root:
// its own files are rewritten and removed, a file it did not write is only
// replaced when forced, and the settings file is written only where there is
// none.
#ifndef SPINDREL_SETUP_FILES_H
#define SPINDREL_SETUP_FILES_H

#include "setup/SetupPlan.h"

#include <string>
#include <vector>

struct SetupFile
{
    std::string path; // on the machine
    std::string text;
    bool settings = false; // the user's from the start: never replaced, removed only unchanged
};

// The udevmon configuration, each mouse's stored description, and the
// settings file from exampleSettings. leftOut collects, for each mouse
// numbered from 1, what its description leaves out.
std::vector<SetupFile> SetupFiles(const SetupPlan& plan, const std::string& intercept,
                                  const std::string& exampleSettings,
                                  std::vector<std::vector<std::string>>* leftOut);

enum class FileState
{
    Absent,
    Same,   // holds the text already
    OurOwn, // written by setup
    SomeoneElses,
    Unreadable, // with the reason in the check's error
};

struct FileCheck
{
    FileState state;
    std::string error; // for Unreadable
};

FileCheck CheckFile(const std::string& root, const SetupFile& file);

// Writes the file under root, its folders made as needed, by renaming a
// complete copy into place. False with *error (path and reason) when it
// could not; nothing is left half-written.
bool WriteSetupFile(const std::string& root, const SetupFile& file, std::string* error);

// The stored descriptions under root that setup wrote and that are not among
// files: those of mice set up before and gone since.
std::vector<std::string> StaleDescriptions(const std::string& root,
                                           const std::vector<SetupFile>& files);
struct Removal
{
    // Every file setup wrote under root, and the settings file when it holds
    // exampleSettings unchanged.
    std::vector<std::string> files;
    // The files of setup's names kept, each with why: "PATH: not written by
    // spindrel setup".
    std::vector<std::string> kept;
};

// What --remove removes under root.
Removal FilesToRemove(const std::string& root, const std::string& exampleSettings);

// Removes a file (a path on the machine) under root; false with *error.
bool RemoveSetupFile(const std::string& root, const std::string& path, std::string* error);
// Removes the descriptions' folder under root when it is empty.
void RemoveEmptyDescriptionFolder(const std::string& root);

#endif // SPINDREL_SETUP_FILES_H
