// Loading from a path: which files are taken at all.
#include "support/SettingsTree.h"
#include "support/TempDir.h"

#include <settings_report.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace std::string_literals;

struct Load
{
    loaded_settings* handle;
    settings_report report;
};

Load LoadReporting(const std::string& path)
{
    Load load{nullptr, {}};
    load.handle = load_settings_reporting(path.c_str(), &load.report);
    return load;
}

// "a " and a comment, padded to exactly size bytes.
std::string TextOfSize(size_t size)
{
    return "a 1 #" + std::string(size - 5, 'x');
}

TEST(SettingsLoad, TakesFilesFromOneByteUpToTheCap)
{
    TempDir dir;
    struct
    {
        std::string bytes;
        settings_outcome outcome;
    } const cases[] = {
        {"a", SETTINGS_LOADED},
        {TextOfSize(SETTINGS_MAX_FILE_SIZE), SETTINGS_LOADED},
        {TextOfSize(SETTINGS_MAX_FILE_SIZE + 1), SETTINGS_TOO_LARGE},
        {"", SETTINGS_EMPTY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes.size() << " bytes");
        Load load = LoadReporting(dir.Write("size.settings", c.bytes));
        EXPECT_EQ(load.report.outcome, c.outcome);
        EXPECT_EQ(load.handle != nullptr, c.outcome == SETTINGS_LOADED);
        unload_driver_settings(load.handle);
    }
}

TEST(SettingsLoad, TheExportedLoadGivesTheSameTree)
{
    TempDir dir;
    loaded_settings* handle =
        load_driver_settings_from_path(dir.Write("s", "x 1 2\ndev {\n  y 'q r'\n}\n").c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->magic, SETTINGS_MAGIC);
    EXPECT_EQ(DumpSettings(handle), "x[1][2] dev{y[q r]}");
    EXPECT_EQ(unload_driver_settings(handle), B_OK);
}

TEST(SettingsLoad, ANulByteEndsTheText)
{
    TempDir dir;
    loaded_settings* handle =
        load_driver_settings_from_path(dir.Write("s", "a 1\nb 2\0c 3\n}}}"s).c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DumpSettings(handle), "a[1] b[2]");
    unload_driver_settings(handle);
}

TEST(SettingsLoad, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct
    {
        std::string path;
        settings_outcome outcome;
    } const cases[] = {
        {fifo, SETTINGS_NOT_REGULAR}, // no writer: a blocking open would wait forever
        {dir.Path(""), SETTINGS_NOT_REGULAR},
        {"/dev/zero", SETTINGS_NOT_REGULAR}, // would never end
        {dir.Path("missing"), SETTINGS_CANNOT_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Load load = LoadReporting(c.path);
        EXPECT_EQ(load.handle, nullptr);
        EXPECT_EQ(load.report.outcome, c.outcome);
        EXPECT_EQ(load_driver_settings_from_path(c.path.c_str()), nullptr);
    }
}

TEST(SettingsLoad, ANullPathGivesNull)
{
    EXPECT_EQ(load_driver_settings_from_path(nullptr), nullptr);
}

TEST(SettingsLoad, AFailedParseReportsTheOutcome)
{
    TempDir dir;
    Load load = LoadReporting(dir.Write("s", "a {\n"));
    EXPECT_EQ(load.handle, nullptr);
    EXPECT_EQ(load.report.outcome, SETTINGS_BAD_TEXT);
    EXPECT_EQ(load.report.status, B_ERROR);
    EXPECT_EQ(load.report.offset, 2u);
}

} // namespace
