// A machine set up by the old spindrel setup, moved over when the daemon
// first starts: on a folder standing in for the machine's root.
#include "daemon/MoveOver.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Stands at the head of each file the tests pass off as written by setup. The tests expect a file
// to be removed only when it has both this header and a name setup gives.
const std::string kHeader = "# Written by spindrel setup, which rewrites this file when run again "
                            "and\n# removes it with --remove.\n";

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// expected text instead of throwing.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MoveOver : public ::testing::Test
{
  protected:
    void Put(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(fRoot.Path(path)).parent_path());
        std::ofstream(fRoot.Path(path)) << text;
    }
    bool Has(const std::string& path) { return std::filesystem::exists(fRoot.Path(path)); }
    bool Move()
    {
        // Keeps only the last run's lines, so a second Move() that says nothing leaves fSaid
        // empty.
        fSaid.clear();
        return MoveOverOldJobs(fRoot.Path(""),
                               [this](const std::string& line) { fSaid += line + "\n"; });
    }

    TempDir fRoot;
    std::string fSaid;
};

TEST_F(MoveOver, SetupsOwnFilesGoAndOnlyThey)
{
    Put("etc/interception/udevmon.d/spindrel.yaml", kHeader + "- JOB: ...\n");
    // The header alone does not condemn a file: this one has it, but under another program's name.
    Put("etc/interception/udevmon.d/caps2esc.yaml", kHeader + "- JOB: theirs\n");
    Put("etc/interception/spindrel/mouse-1.yaml", kHeader + "NAME: a\n");
    // The number after mouse- may have more than one digit.
    Put("etc/interception/spindrel/mouse-12.yaml", kHeader + "NAME: b\n");
    Put("etc/interception/spindrel/notes.yaml", kHeader + "a name setup never gave\n");
    // The reverse case: a name setup gives, but no header, so it must stay.
    Put("etc/interception/spindrel/mouse-2.yaml", "NAME: written by hand\n");
    EXPECT_TRUE(Move()) << "udevmon's configuration changed";
    EXPECT_FALSE(Has("etc/interception/udevmon.d/spindrel.yaml"));
    EXPECT_FALSE(Has("etc/interception/spindrel/mouse-1.yaml"));
    EXPECT_FALSE(Has("etc/interception/spindrel/mouse-12.yaml"));
    EXPECT_TRUE(Has("etc/interception/udevmon.d/caps2esc.yaml"));
    EXPECT_TRUE(Has("etc/interception/spindrel/notes.yaml"));
    EXPECT_TRUE(Has("etc/interception/spindrel/mouse-2.yaml"));
    // The message gives the path as the machine knows it, from /etc, without the temporary root in
    // front.
    EXPECT_NE(fSaid.find("removed /etc/interception/udevmon.d/spindrel.yaml, which spindrel setup "
                         "wrote"),
              std::string::npos)
        << fSaid;

    // Moved over, there is nothing more to do.
    EXPECT_FALSE(Move());
    EXPECT_EQ(fSaid, "");
}

TEST_F(MoveOver, AJobsFileWrittenByHandStays)
{
    Put("etc/interception/udevmon.d/spindrel.yaml", "- JOB: mine\n");
    EXPECT_FALSE(Move());
    EXPECT_TRUE(Has("etc/interception/udevmon.d/spindrel.yaml"));
}

TEST_F(MoveOver, AnEditedSettingsFileIsCarriedOverTheShippedOne)
{
    const std::string edited = "invert_vertical yes\n";
    const struct
    {
        const char* what;
        bool shippedThere; // the package's file is in place, unchanged
        // Read only when shippedThere is false; empty then means that no settings file exists,
        // just its folder.
        std::string current;
        std::string after; // in /etc/spindrel/spindrel.settings
        bool oldKept;
    } cases[] = {
        {"over the shipped file", true, "", edited, false},
        {"where there is none yet", false, "", edited, false},
        {"not over a file that is yours", false, "speedup_factor 3\n", "speedup_factor 3\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one root, so each must clear what the one before left behind.
        std::filesystem::remove_all(fRoot.Path("etc"));
        Put("etc/interception/spindrel.settings", edited);
        if (c.shippedThere)
            Put("etc/spindrel/spindrel.settings", std::string(ShippedSettings()));
        else if (!c.current.empty())
            Put("etc/spindrel/spindrel.settings", c.current);
        else
            std::filesystem::create_directories(fRoot.Path("etc/spindrel"));
        Move();
        EXPECT_EQ(Read(fRoot.Path("etc/spindrel/spindrel.settings")), c.after) << fSaid;
        // In the last case the current file keeps speedup_factor 3, and the old file stays too, so
        // the edit in it is not lost.
        EXPECT_EQ(Has("etc/interception/spindrel.settings"), c.oldKept) << fSaid;
    }
}

TEST_F(MoveOver, TheExampleSetupWroteUneditedGoesAndTheShippedOneStays)
{
    // The old file matches the shipped text exactly, so it holds no edit to carry over and can go.
    Put("etc/interception/spindrel.settings", std::string(ShippedSettings()));
    Put("etc/spindrel/spindrel.settings", std::string(ShippedSettings()));
    Move();
    EXPECT_FALSE(Has("etc/interception/spindrel.settings"));
    EXPECT_EQ(Read(fRoot.Path("etc/spindrel/spindrel.settings")), ShippedSettings());
}

} // namespace
