// Loading from a path: which files are taken at all.
#include "harness/TempDir.h"
#include "settings/settings_report.h"
#include "support/SettingsTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using namespace std::string_literals;

// Holds no destructor, so whoever receives it unloads the handle and releases the report. The
// report may hold bytes even when the handle is null, as after a failed parse.
struct Load
{
    loaded_settings* handle;
    settings_report report;
};

Load LoadReporting(const std::string& path)
{
    // Both parts start out zeroed, so a field that the load leaves alone compares as null or 0.
    Load load{nullptr, {}};
    load.handle = load_settings_reporting(path.c_str(), &load.report);
    return load;
}

// "a " and a comment, padded to exactly size bytes.
std::string TextOfSize(size_t size)
{
    // The fixed part is five characters, so size 8 gives "a 1 #xxx". A size below 5 would wrap
    // around to a huge count and make std::string throw.
    return "a 1 #" + std::string(size - 5, 'x');
}

// The cap itself is still accepted and one byte more is refused, which pins the comparison on both
// sides.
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
        // A handle comes back exactly when the outcome is SETTINGS_LOADED; the refused cases pass
        // null to the unload below.
        EXPECT_EQ(load.handle != nullptr, c.outcome == SETTINGS_LOADED);
        unload_driver_settings(load.handle);
        release_settings_report(&load.report);
    }
}

TEST(SettingsLoad, TheExportedLoadGivesTheSameTree)
{
    TempDir dir;
    loaded_settings* handle =
        load_driver_settings_from_path(dir.Write("s", "x 1 2\ndev {\n  y 'q r'\n}\n").c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->magic, SETTINGS_MAGIC);
    // The dump puts each value in square brackets and a block's parameters in braces. The quoted
    // 'q r' is one value, with its quotes gone.
    EXPECT_EQ(DumpSettings(handle), "x[1][2] dev{y[q r]}");
    EXPECT_EQ(unload_driver_settings(handle), B_OK);
}

TEST(SettingsLoad, ANulByteEndsTheText)
{
    // The s suffix keeps the bytes after the NUL; a plain literal would end there and the test
    // would show nothing. Were the closing braces read, the parse would fail.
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
        // 0 where the file's kind is the reason for the refusal and no system error is reported.
        int error; // the system's, as reported
    } const cases[] = {
        {fifo, SETTINGS_NOT_REGULAR, 0}, // no writer: a blocking open would wait forever
        {dir.Path(""), SETTINGS_NOT_REGULAR, 0},
        {"/dev/zero", SETTINGS_NOT_REGULAR, 0}, // would never end
        {dir.Path("missing"), SETTINGS_CANNOT_OPEN, ENOENT},
        {dir.Path("missing/below"), SETTINGS_CANNOT_OPEN, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Load load = LoadReporting(c.path);
        EXPECT_EQ(load.handle, nullptr);
        EXPECT_EQ(load.report.outcome, c.outcome);
        EXPECT_EQ(load.report.error_number, c.error);
        // Nothing was read from these paths, so there are no bytes to release.
        EXPECT_EQ(load.report.bytes, nullptr);
        EXPECT_EQ(load_driver_settings_from_path(c.path.c_str()), nullptr);
    }
}

// What a pipe holding bytes gives, read to its end.
Load LoadStream(const std::string& bytes)
{
    // All bytes are written before anything reads, so they must fit in the pipe's buffer, 64 KiB
    // by default on Linux; with more, the write would wait forever.
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The reader sees the end of the stream only once the writing end is closed; left open, it
    // would keep the load waiting.
    close(ends[1]);
    Load load{nullptr, {}};
    load.handle = load_settings_stream_reporting(ends[0], &load.report);
    close(ends[0]);
    return load;
}

TEST(SettingsLoad, ReadsAStreamToItsEndWithTheFilesLimits)
{
    struct
    {
        std::string bytes;
        settings_outcome outcome;
    } const cases[] = {
        {"a 1\nb {\n c 2\n}\n", SETTINGS_LOADED},
        {TextOfSize(SETTINGS_MAX_FILE_SIZE), SETTINGS_LOADED},
        {TextOfSize(SETTINGS_MAX_FILE_SIZE + 1), SETTINGS_TOO_LARGE},
        {"", SETTINGS_EMPTY},
        {"a }", SETTINGS_BAD_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes.size() << " bytes");
        Load load = LoadStream(c.bytes);
        EXPECT_EQ(load.report.outcome, c.outcome);
        EXPECT_EQ(load.handle != nullptr, c.outcome == SETTINGS_LOADED);
        // Text that was taken but does not parse still keeps its bytes, so that a fault can be
        // shown in them. An empty or oversized stream leaves none.
        const bool read = c.outcome == SETTINGS_LOADED || c.outcome == SETTINGS_BAD_TEXT;
        EXPECT_EQ(load.report.bytes != nullptr, read);
        if (read) {
            EXPECT_EQ(std::string(load.report.bytes, load.report.byte_count), c.bytes);
        }
        unload_driver_settings(load.handle);
        release_settings_report(&load.report);
    }
}

TEST(SettingsLoad, AReportKeepsTheBytesAsTheyWereRead)
{
    TempDir dir;
    const std::string bytes = "a 'x\\'y' b\nc=d # note\n";
    Load load = LoadReporting(dir.Write("s", bytes));
    ASSERT_NE(load.handle, nullptr);
    EXPECT_EQ(std::string(load.report.bytes, load.report.byte_count), bytes);
    EXPECT_EQ(DumpSettings(load.handle), "a[x'y][b] c[d]");
    // A word stands at the same offset in the text as in the bytes.
    const settings_parameter& c = load.handle->parameters[1];
    // The first line takes up offsets 0 to 10, its newline included, so c stands at 11. Unquoting
    // turned 'x\'y' into the shorter x'y without moving the words after it, which is what lets an
    // offset in the text serve for the bytes.
    EXPECT_EQ(c.name - load.handle->text, 11);
    EXPECT_EQ(load.report.bytes[c.name - load.handle->text], 'c');
    unload_driver_settings(load.handle);
    release_settings_report(&load.report);
    // The release clears the pointer, so the second call finds nothing left to free.
    EXPECT_EQ(load.report.bytes, nullptr);
    release_settings_report(&load.report); // twice is harmless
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
    EXPECT_EQ(load.report.cause, SETTINGS_UNCLOSED_BLOCK);
    EXPECT_EQ(load.report.status, B_ERROR);
    // The offset is that of the brace that opened the block, after "a" and a blank, not that of
    // the end of the text where the parser ran out.
    EXPECT_EQ(load.report.offset, 2u);
    release_settings_report(&load.report);
}

} // namespace
