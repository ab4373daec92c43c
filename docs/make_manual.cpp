// Writes the man page from its template, its synopsis and its verbs' paragraphs
// made from the verb table and the Linux host's keys from theirs, so that the
// help and the manual say the same; and the service's options file, with the
// ways to name a device from the selectors':
//
//   spindrel_manual TEMPLATE OUTPUT
//
// The template's comment lines that say so are replaced. The settings
// reference's table of the Linux keys is made from the same rows, and held
// to them by a test:
//
//   spindrel_manual --settings-table
//
// and so is its sentence that gives the built-in curve:
//
//   spindrel_manual --built-in-curve
#include "command/Verbs.h"
#include "linuxsettings/DeviceSelector.h"
#include "linuxsettings/LinuxKeys.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char kSynopsisLine[] = ".\\\" the synopsis of each verb, from the verb table";
const char kVerbsLine[] = ".\\\" the paragraphs of the verbs, from the verb table";
const char kLinuxKeysLine[] = ".\\\" the Linux host's keys, from their table";
const char kSelectorsLine[] = "#.the ways to name a device, from the selectors";

// Text as troff shows it: a backslash and a minus escaped, and a line that
// would start with a control character started otherwise.
std::string Troff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return !out.empty() && (out[0] == '.' || out[0] == '\'') ? "\\&" + out : out;
}

// "[EVENTS_FILE]" as an operand of the synopsis, and of a verb's tag.
std::string Operand(const char* operand)
{
    std::string name = operand;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    return name;
}

std::string OptionTag(const OptionSpec& option)
{
    std::string tag = option.letter != 0 ? std::string(".BR \\-") + option.letter + " \", \" "
                                         : std::string(option.value != nullptr ? ".BR " : ".B ");
    tag += "\\-\\-" + Troff(option.Name());
    if (option.value != nullptr)
        tag += std::string(" =\\fI") + option.value + "\\fR";
    return tag + '\n';
}

std::string Synopsis()
{
    std::string out;
    for (const VerbSpec& verb : Verbs()) {
        out += std::string(".B spindrel ") + verb.name + '\n';
        for (const OptionSpec& option : verb.options) {
            out += ".RB [ \\-\\-" + Troff(option.Name()) +
                   (option.value != nullptr ? std::string(" =\\fI") + option.value + "\\fR]"
                                            : std::string(" ]")) +
                   (option.repeatable ? "...\n" : "\n");
        }
        if (verb.operand != nullptr)
            out += ".RI [ " + Operand(verb.operand) + " ]\n";
        out += ".br\n";
    }
    return out;
}

// A description's paragraphs, a line each; a line that starts with spaces
// is an example.
std::string Paragraphs(const std::string& description)
{
    std::string out;
    std::istringstream lines(description);
    bool first = true;
    for (std::string line; std::getline(lines, line); first = false) {
        if (!line.empty() && line[0] == ' ') {
            out += ".IP\n.EX\n" + Troff(line.substr(line.find_first_not_of(' '))) + "\n.EE\n";
            continue;
        }
        out += (first ? "" : ".IP\n") + Troff(line) + '\n';
    }
    return out;
}

std::string VerbParagraphs()
{
    std::string out;
    for (const VerbSpec& verb : Verbs()) {
        out += std::string(".TP\n.BR ") + verb.name + " \" [\\fIOPTIONS\\fR]";
        if (verb.operand != nullptr)
            out += " [\\fI" + Operand(verb.operand) + "\\fR]";
        out += "\"\n" + Paragraphs(verb.description);
        if (!verb.options.empty()) {
            out += ".RS\n";
            for (const OptionSpec& option : verb.options)
                out += ".TP\n" + OptionTag(option) + Troff(option.help) + '\n';
            out += ".RE\n";
        }
    }
    return out;
}

// Each key of the Linux host, its value and default.
std::string LinuxKeys()
{
    std::string out;
    for (const LinuxKey& key : kLinuxKeys) {
        out += std::string(".TP\n.BI ") + Troff(key.name) + " \" " + Troff(key.argument) + "\"\n" +
               Troff(key.paragraph) + "; by default " + LinuxDefaultText(key) +
               (key.blocksOnly ? ", and read in a device block only" : "") + ".\n";
    }
    return out;
}

// Words as the lines of a shell comment, each at most 76 columns.
std::string CommentLines(const std::string& text)
{
    std::string out, line = "#";
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (line.size() + 1 + word.size() > 76) {
            out += line + '\n';
            line = "#";
        }
        line += ' ' + word;
    }
    return out + line + '\n';
}

// What DEVICE may be, for the service's options file.
std::string SelectorComment()
{
    return CommentLines(std::string("DEVICE is ") + kWaysToNameADevice +
                        "; the words are split at spaces. spindrel devices shows what the "
                        "service would do with them.");
}

// The settings reference's table of the Linux keys, in Markdown.
std::string SettingsTable()
{
    std::string out = "| key | kind | default | what it does |\n|---|---|---|---|\n";
    for (const LinuxKey& key : kLinuxKeys) {
        const std::string initial = key.sameAs >= 0
                                        ? "`" + std::string(kLinuxKeys[key.sameAs].name) + "`'s"
                                        : LinuxValueText(key, key.initial);
        out += "| `" + std::string(key.name) + "` | " + key.takes + " | " + initial + " | " +
               (key.blocksOnly ? "in a device block only: " : "") + key.summary + " |\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--settings-table" ||
                      std::string(argv[1]) == "--built-in-curve")) {
        const std::string text =
            std::string(argv[1]) == "--settings-table"
                ? SettingsTable()
                : "The built-in curve is `" + WheelCurveText(BuiltInCurve()) + "`";
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: spindrel_manual TEMPLATE OUTPUT | --settings-table | --built-in-curve\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream page;
    for (std::string line; std::getline(in, line);) {
        if (line == kSynopsisLine)
            page << Synopsis();
        else if (line == kVerbsLine)
            page << VerbParagraphs();
        else if (line == kLinuxKeysLine)
            page << LinuxKeys();
        else if (line == kSelectorsLine)
            page << SelectorComment();
        else
            page << line << '\n';
    }
    std::ofstream out(argv[2]);
    out << page.str();
    out.close();
    if (!in.eof() || !out) {
        std::fprintf(stderr, "spindrel_manual: cannot write %s from %s\n", argv[2], argv[1]);
        return 1;
    }
    return 0;
}
