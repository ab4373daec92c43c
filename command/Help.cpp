/*
 * Lays out the help texts as plain strings. CommandHelp and VerbHelp join usage lines, wrapped
 * paragraphs and a column of options, taking the words about verbs from the VerbSpec and
 * OptionSpec tables. Text is cut into lines first, then each line into words. The wrapping and
 * indenting helpers end each line they write with a line feed, so their results can simply be
 * added together. Widths are counted in bytes, which equals columns for ASCII text only.
 */
#include "command/Help.h"

#include "addon/Spindrel.h"
#include "command/SettingsPath.h"

#include <algorithm>

namespace {

// The widest line help writes: a terminal's 80 columns, less one.
const size_t kHelpWidth = 79;

// The pieces of text between separators; with skipEmpty, the empty ones
// are left out. (No string stream: it would take a failed allocation for
// the end of its text.)
std::vector<std::string> Split(const std::string& text, char separator, bool skipEmpty)
{
    std::vector<std::string> pieces;
    for (size_t start = 0; start < text.size();) {
        // Without a further separator, find gives npos, which min turns into the end of the text;
        // start then lands one past the end and the loop stops.
        const size_t end = std::min(text.find(separator, start), text.size());
        // A separator at the very end adds no empty piece, as start has reached the size by then:
        // "a\n\nb\n" gives "a", "" and "b".
        if (end > start || !skipEmpty)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text)
{
    return Split(text, '\n', false);
}

std::string Indented(const std::string& text, const std::string& indent)
{
    std::string out;
    for (const std::string& line : Lines(text))
        out += indent + line + '\n';
    return out;
}

// One line of words wrapped greedily; a word longer than width stands alone.
std::string WrappedLine(const std::string& line, size_t width)
{
    std::string out;
    size_t column = 0;
    for (const std::string& word : Split(line, ' ', true)) {
        // The 1 is the space that would go before the word. With width 10, "hello" and "world"
        // need 5 + 1 + 5 = 11 columns, so "world" starts a new line. At column 0 there is no
        // break, so an overlong word gets no empty line before it.
        if (column > 0 && column + 1 + word.size() > width) {
            out += '\n';
            column = 0;
        } else if (column > 0) {
            out += ' ';
            column++;
        }
        out += word;
        column += word.size();
    }
    // A line without words still gives its line feed, which keeps the blank lines between
    // paragraphs.
    return out + '\n';
}

// "  -s, --settings=FILE  read ..." with the help lined up in one column.
std::string OptionLines(const std::vector<OptionSpec>& options)
{
    std::vector<std::string> names;
    size_t width = 0;
    for (const OptionSpec& option : options) {
        // Four spaces stand in for "-s, ", so that the long names line up whether or not there is
        // a letter.
        std::string name = option.letter != 0 ? std::string("-") + option.letter + ", " : "    ";
        name += std::string("--") + option.Name();
        if (option.value != nullptr)
            name += std::string("=") + option.value;
        width = std::max(width, name.size());
        names.push_back(name);
    }
    std::string lines;
    for (size_t i = 0; i < options.size(); i++) {
        // Two spaces before the names and two after the widest one. For --help (10 characters with
        // its letter) and --version (13), the column is 17 wide and the help wraps at 79 - 17 =
        // 62.
        const std::string column(2 + width + 2, ' ');
        const std::string help =
            Indented(Wrapped(options[i].help, kHelpWidth - column.size()), column);
        // The first help line starts with the whole blank column, so as many spaces are cut from
        // it as the name takes up: for "-h, --help" 12 of 17 go and 5 stay. The help text must not
        // be empty, or substr would start past the end and throw.
        lines += "  " + names[i] + help.substr(2 + names[i].size());
    }
    return lines;
}

std::string SettingsParagraph()
{
    return std::string("Settings file: the one named, else $") + kSettingsVariable +
           " when it is set and not empty, else " + DefaultSettingsPath() + ".";
}

// What a verb that reads a settings file does when the default one is not
// there.
std::string MissingDefaultSentence(const VerbSpec& verb)
{
    // Starts with a space because it is added to SettingsParagraph on the same line, so that the
    // two wrap as one paragraph.
    return std::string(" When that default file is not there, ") + verb.name +
           (verb.missingDefaultIsAnError ? " reports it as an error."
                                         : " runs with the built-in settings.");
}

} // namespace

std::string Wrapped(const std::string& text, size_t width)
{
    std::string out;
    for (const std::string& line : Lines(text))
        out += !line.empty() && line[0] == ' ' ? line + '\n' : WrappedLine(line, width);
    return out;
}

std::string Usage(const VerbSpec& verb)
{
    std::string usage = std::string("usage: spindrel ") + verb.name + " [OPTIONS]";
    if (verb.operand != nullptr)
        usage += std::string(" ") + verb.operand;
    return usage + '\n';
}

std::string CommandHelp()
{
    std::string help = "usage: spindrel VERB [OPTIONS] [FILE]\n"
                       "       spindrel help [VERB] | --help | --version\n"
                       "\n" +
                       Wrapped("Hosts the Spindrel wheel filter as the Input Server would, "
                               "checks and explains its settings files, and runs it on Linux.",
                               kHelpWidth) +
                       "\nVerbs:\n";
    for (const VerbSpec& verb : Verbs()) {
        std::string name = verb.name;
        // Pads the name so that the summaries line up, but would also cut one longer than 11
        // characters. The longest now, "modifiers", has 9 and leaves two spaces.
        name.resize(11, ' ');
        help += "  " + name + verb.summary + '\n';
    }
    help +=
        "\nRun 'spindrel VERB --help' for the options of a verb.\n\n" +
        Wrapped(SettingsParagraph(), kHelpWidth) +
        Wrapped(std::string("The add-on itself reads ") + kSpindrelSettingsPath + ".", kHelpWidth) +
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  1  the input was refused, or reading or writing failed\n"
        "  2  usage error\n\n"
        "Options:\n" +
        OptionLines(CommandOptions());
    return help;
}

std::string VerbHelp(const VerbSpec& verb)
{
    std::string help = Usage(verb) + '\n' + Wrapped(verb.description, kHelpWidth) + "\nOptions:\n" +
                       OptionLines(AllOptions(verb)) + '\n';
    if (verb.readsSettings)
        help += Wrapped(SettingsParagraph() + MissingDefaultSentence(verb), kHelpWidth) + '\n';
    // Status 2 means the same for every verb and is added here, so the table's exitStatus leaves
    // it out. That text is indented but not wrapped: its line breaks are the table's own.
    return help + "Exit status:\n" + Indented(verb.exitStatus, "  ") + "  2  usage error\n";
}
