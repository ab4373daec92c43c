// A machine set up by the udevmon jobs of spindrel setup, moved over by the
// package's postinst on an upgrade from before 2.0.0: run with bash on a
// folder standing in for the machine's root (DPKG_ROOT), with the real dpkg.
#include "harness/RunCommand.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The tests put this mark on the files that stand for setup's own. It does not decide alone:
// mouse-x.yaml carries it below and still has to stay.
const std::string kHeader = "# Written by spindrel setup, which rewrites this file when run again "
                            "and\n# removes it with --remove.\n";
const char kJobs[] = "/etc/interception/udevmon.d/spindrel.yaml";
const char kDescription[] = "/etc/interception/spindrel/mouse-1.yaml";
const char kOldSettings[] = "/etc/interception/spindrel.settings";
const char kSettings[] = "/etc/spindrel/spindrel.settings";

std::string Read(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so a missing file and an empty one look
    // alike here; Exists tells them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Postinst : public ::testing::Test
{
  protected:
    // The two parts are simply joined, so path must begin with a slash. At("") is the root folder
    // itself.
    std::string At(const std::string& path) const { return dir.Path("root") + path; }
    void Put(const std::string& path, const std::string& text) const
    {
        // An ofstream creates no folders, so they come first. The stream is a temporary and is
        // closed at the end of its statement, before any command reads the file.
        fs::create_directories(fs::path(At(path)).parent_path());
        std::ofstream(At(path), std::ios::binary) << text;
    }
    // The package's own conffile, as dpkg records it.
    void Install(const std::string& settings) const
    {
        // The file has to stand before md5sum reads it. Its checksum goes into the record, so a
        // different text put at the same path afterwards counts as an edit.
        Put(kSettings, settings);
        const std::string md5 =
            RunCommand("md5sum < " + ShellQuoted(At(kSettings)) + " | cut -d' ' -f1").out;
        // This replaces the whole status file, leaving one package in it. The conffile line needs
        // its leading space, which marks it as a continuation of the Conffiles field.
        Put("/var/lib/dpkg/status", "Package: spindrel\nStatus: install ok unpacked\n"
                                    "Version: 2.1.0\nConffiles:\n " +
                                        std::string(kSettings) + " " + md5 + "\n");
    }
    // The version goes into the command unquoted, so a from of two quote characters reaches the
    // script as an empty argument. Error output is merged into out, where the tests look for
    // messages.
    CommandResult Configure(const std::string& from) const
    {
        return RunCommand("DPKG_ROOT=" + ShellQuoted(At("")) + " bash " +
                          ShellQuoted(SPINDREL_SOURCE "/debian/postinst") + " configure " + from +
                          " 2>&1");
    }
    bool Exists(const std::string& path) const { return fs::exists(At(path)); }

    // Each test gets a new fixture and so a new root, but the rounds of a loop inside one test
    // share it.
    TempDir dir;
    const std::string shipped = Read(SPINDREL_SOURCE "/daemon/spindrel.settings");
};

TEST_F(Postinst, TheFilesSetupWroteGoAndAnEditedSettingsFileIsCarried)
{
    // The new settings file matches its recorded checksum, so it holds no edits of the user's and
    // the old file's text may replace it.
    Install(shipped);
    Put(kJobs, kHeader + "- JOB: old\n");
    Put(kDescription, kHeader + "NAME: old\n");
    Put("/etc/interception/spindrel/mouse-x.yaml", kHeader);
    Put("/etc/interception/udevmon.d/mine.yaml", "- JOB: mine\n");
    Put(kOldSettings, "invert_vertical yes\n");
    const CommandResult result = Configure("1.9.0");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_FALSE(Exists(kJobs));
    EXPECT_FALSE(Exists(kDescription));
    EXPECT_TRUE(Exists("/etc/interception/spindrel/mouse-x.yaml")) << "not a name setup gave";
    EXPECT_TRUE(Exists("/etc/interception/udevmon.d/mine.yaml")) << "not setup's";
    EXPECT_FALSE(Exists(kOldSettings));
    EXPECT_EQ(Read(At(kSettings)), "invert_vertical yes\n");
    EXPECT_NE(result.out.find("carried your /etc/interception/spindrel.settings"),
              std::string::npos)
        << result.out;
}

TEST_F(Postinst, EachSettingsFileIsKeptOrRemovedAsItWasShipped)
{
    // The first case drops an old file that holds nothing of the user's. In the second both files
    // are edited, so neither may be lost: the old one stays and the new one is left as it is.
    const struct
    {
        const char* what;
        std::string old;       // the old settings file
        std::string installed; // what stands at the new place
        bool oldKept;
        std::string after; // at the new place
    } cases[] = {
        {"the example setup wrote, unedited",
         Read(SPINDREL_SOURCE "/tests/support/setup-example.settings"), shipped, false, shipped},
        {"an edit, and the new file the user's already", "invert_vertical yes\n",
         "invert_horizontal yes\n", true, "invert_horizontal yes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install(shipped);
        // This comes after Install, whose record keeps the shipped text's checksum. The second
        // case's text therefore differs from the record, as a user's edit would.
        Put(kSettings, c.installed);
        Put(kOldSettings, c.old);
        const CommandResult result = Configure("1.9.0");
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(Exists(kOldSettings), c.oldKept) << result.out;
        EXPECT_EQ(Read(At(kSettings)), c.after);
    }
}

TEST_F(Postinst, OnlyAnUpgradeFromBeforeTwoMovesOver)
{
    // 2.1.0~rc1 sorts before 2.1.0 but after 2.0.0, so it is no upgrade from before 2.0.0. The
    // last entry passes an empty old version.
    for (const char* from : {"2.0.0", "2.1.0~rc1", "\"\""}) {
        SCOPED_TRACE(from);
        Install(shipped);
        Put(kJobs, kHeader + "- JOB: old\n");
        const CommandResult result = Configure(from);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_TRUE(Exists(kJobs));
        // Error output is part of out, so this also rules out warnings.
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
