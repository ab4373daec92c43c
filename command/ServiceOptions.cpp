/*
 * Extracts the daemon's option words from the text of an environment file. ReadServiceOptions
 * loads the file whole, within a size limit, and hands the text to ServiceOptionsOf, which joins
 * continued lines, picks out the assignments to one variable, unquotes the value and splits it at
 * white space. A missing file or variable gives no words and still succeeds; a failure returns
 * false with the reason in *fault.
 */
#include "command/ServiceOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kVariable[] = "SPINDREL_OPTIONS";
// An environment file is a few lines; anything larger is no such file.
const size_t kMaxBytes = 64 * 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The lines of the text, a backslash at a line's end joining the next.
std::vector<std::string> Lines(const std::string& text)
{
    // Starts with one empty line, so lines.back() is valid from the first character on, and empty
    // text gives one empty line.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); i++) {
        // Backslash and newline both vanish: "a\", a newline and "b" give the one line "ab". A
        // backslash before anything else is kept for Value to interpret.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            i++;
            continue;
        }
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

// A value as systemd reads it: in double quotes, with backslash escapes;
// in single quotes, as it stands; otherwise to the end of the line, white
// space around it dropped, a backslash taking the next character.
bool Value(const std::string& written, std::string* value)
{
    size_t at = 0;
    while (at < written.size() && IsSpace(written[at]))
        at++;
    value->clear();
    if (at < written.size() && (written[at] == '"' || written[at] == '\'')) {
        const char quote = written[at++];
        for (; at < written.size() && written[at] != quote; at++) {
            // Stepping over the backslash here keeps an escaped quote from ending the loop: "a\"b"
            // in double quotes gives a"b. In single quotes the backslash is an ordinary character.
            if (quote == '"' && written[at] == '\\' && at + 1 < written.size())
                at++;
            *value += written[at];
        }
        if (at == written.size())
            return false; // never closed
        // Only white space may follow the closing quote, so "a" b is refused rather than cut
        // short.
        for (at++; at < written.size(); at++) {
            if (!IsSpace(written[at]))
                return false; // more after the quote
        }
        return true;
    }
    for (; at < written.size(); at++) {
        // A backslash that is the very last character has nothing to take and stays in the value.
        if (written[at] == '\\' && at + 1 < written.size())
            at++;
        *value += written[at];
    }
    while (!value->empty() && IsSpace(value->back()))
        value->pop_back();
    return true;
}

} // namespace

bool ServiceOptionsOf(const std::string& text, std::vector<std::string>* words, std::string* fault)
{
    std::string options;
    bool given = false;
    const std::vector<std::string> lines = Lines(text);
    for (size_t number = 0; number < lines.size(); number++) {
        const std::string& line = lines[number];
        const size_t start = line.find_first_not_of(" \t");
        // Blank lines and comments are skipped before the search for "=", which would otherwise
        // refuse them as no assignment.
        if (start == std::string::npos || line[start] == '#' || line[start] == ';')
            continue;
        const size_t equals = line.find('=', start);
        if (equals == std::string::npos) {
            *fault = "line " + std::to_string(number + 1) + " is no assignment";
            return false;
        }
        std::string name = line.substr(start, equals - start);
        while (!name.empty() && IsSpace(name.back()))
            name.pop_back();
        // Other variables are passed over without reading their values, so a quote left open in
        // one of them does not fail the file.
        if (name != kVariable)
            continue;
        // Value clears options first, so a later assignment replaces an earlier one instead of
        // adding to it.
        if (!Value(line.substr(equals + 1), &options)) {
            *fault = "line " + std::to_string(number + 1) + ": a quote is not closed where it ends";
            return false;
        }
        given = true;
    }
    words->clear();
    if (!given)
        return true;
    // Runs of white space count as one separator: "--device a  --exclude b" gives four words. The
    // check on start drops the empty word that trailing space would leave.
    for (size_t at = 0; at < options.size();) {
        while (at < options.size() && IsSpace(options[at]))
            at++;
        const size_t start = at;
        while (at < options.size() && !IsSpace(options[at]))
            at++;
        if (at > start)
            words->push_back(options.substr(start, at - start));
    }
    return true;
}

bool ReadServiceOptions(const std::string& path, std::vector<std::string>* words,
                        std::string* fault)
{
    words->clear();
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one; both kinds are then refused as not
    // regular.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        *fault = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    struct stat status;
    std::string text;
    // The size is checked before it is used to allocate the text.
    bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<size_t>(status.st_size) <= kMaxBytes;
    if (read) {
        text.resize(static_cast<size_t>(status.st_size));
        const ssize_t got = ::read(fd, text.data(), text.size());
        // A short read counts as a failure, so options cut off in the middle are not used. An
        // empty file reads 0 of 0 bytes and passes.
        read = got == static_cast<ssize_t>(text.size());
    }
    close(fd);
    if (!read) {
        *fault = "cannot read it: not a regular file of at most " + std::to_string(kMaxBytes) +
                 " bytes, read whole";
        return false;
    }
    return ServiceOptionsOf(text, words, fault);
}
