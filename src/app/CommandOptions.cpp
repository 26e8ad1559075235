/*
 * Holds the table of long options and splits the command line by it into settings, at most one
 * command, and positional words. ParseOptions looks up each word through OptionOf, takes an
 * argument from the same or the next word as the table entry demands, and checks the combination
 * once the words are read. The positional words are passed on untouched for ParseCommandLine.
 * OptionsHelp prints from the same table, so an entry added there is recognised and listed at
 * once, but a new setting also needs its own branch in ParseOptions to have an effect.
 */
#include "app/CommandOptions.h"

#include <wx/translation.h>

#include "core/FileNames.h"

const std::vector<OptionSpec>& OptionTable()
{
    // Built on the first call and kept until the program ends. FindOption hands out pointers into
    // it and ParseOptions compares them, so the table must not be copied or changed. wxTRANSLATE
    // only marks the texts for the catalogue; OptionsHelp translates them when it prints.
    static const std::vector<OptionSpec> table = {
        {"--config", nullptr, OptionArgument::Required, "FILE", Command::Run,
         wxTRANSLATE("use the configuration FILE (also for the browser window)")},
        {"--printer", nullptr, OptionArgument::Required, "NAME", Command::Run,
         wxTRANSLATE("print on the printer NAME instead of the configured one (as /P:NAME)")},
        {"--quiet", nullptr, OptionArgument::None, nullptr, Command::Run,
         wxTRANSLATE("print no line on standard output for a job that succeeded")},
        {"--standalone", nullptr, OptionArgument::None, nullptr, Command::Run,
         wxTRANSLATE("do the job in this process, never by handing it to a resident engine")},
        {"--list-printers", nullptr, OptionArgument::Optional, "PRINTER", Command::ListPrinters,
         wxTRANSLATE("list the printers (or PRINTER) with their papers, trays and abilities")},
        {"--check-config", nullptr, OptionArgument::Required, "FILE", Command::CheckConfig,
         wxTRANSLATE("check the configuration FILE as a run would read it; print or change nothing")},
        {"--monitor", nullptr, OptionArgument::Optional, "CONFIGFILE", Command::Monitor,
         wxTRANSLATE("watch the configured hot folders without a window or question")},
        {"--serve", nullptr, OptionArgument::None, nullptr, Command::Serve,
         wxTRANSLATE("run as the user's resident engine that takes jobs from other runs")},
        {"--help", "-h", OptionArgument::None, nullptr, Command::Help, wxTRANSLATE("show this help and exit")},
        {"--version", nullptr, OptionArgument::None, nullptr, Command::Version,
         wxTRANSLATE("show the version and exit")},
    };
    return table;
}

namespace {

const OptionSpec* FindOption(const wxString& name)
{
    for (const OptionSpec& entry : OptionTable())
        if (name == entry.name || (entry.alias && name == entry.alias))
            return &entry;
    return nullptr;
}

// The option a word would be, were it one: its name and, for "--name=VALUE", the value.
const OptionSpec* OptionOf(const wxString& word, wxString& value, bool& hasValue)
{
    hasValue = false;
    if (word == "-h")
        return FindOption(word);
    // A lone "--" is no option here; ParseOptions handles it as the end of the options.
    if (!word.StartsWith("--") || word.length() == 2)
        return nullptr;
    // Splits at the first "=", so "--printer=a=b" has the value "a=b". "--config=" counts as
    // having a value, though an empty one; the caller refuses that.
    const size_t eq = word.find('=');
    if (eq == wxString::npos)
        return FindOption(word);
    const OptionSpec* entry = FindOption(word.Left(eq));
    if (entry) {
        value = word.Mid(eq + 1);
        hasValue = true;
    }
    return entry;
}

// True when the word is free to be the argument of the option before it, that is, when it is not
// itself a known option. "--config --quiet" is thus refused instead of reading a file named
// "--quiet".
bool TakesArgument(const wxString& word)
{
    wxString value;
    bool hasValue;
    return !OptionOf(word, value, hasValue);
}

}  // namespace

// Stops at the first error and returns what was gathered up to there, so a caller has to look at
// error before using the other fields.
CommandOptions ParseOptions(const std::vector<wxString>& words)
{
    CommandOptions out;
    if (!words.empty())
        out.words.push_back(words[0]);
    bool positionalOnly = false;
    const OptionSpec* commandOption = nullptr;
    for (size_t i = 1; i < words.size(); ++i) {
        const wxString& word = words[i];
        if (positionalOnly) {
            out.words.push_back(word);
            continue;
        }
        if (word == "--") {
            positionalOnly = true;
            continue;
        }
        wxString value;
        bool hasValue = false;
        const OptionSpec* entry = OptionOf(word, value, hasValue);
        if (!entry) {
            // Only words with two dashes can be refused as unknown. A word such as "-x" goes on as
            // positional, and so does "--x" when a file of that name exists.
            if (word.StartsWith("--") && !RegularFileExists(word)) {
                out.error = "unknown option \"" + word + "\"";
                return out;
            }
            out.words.push_back(word);
            continue;
        }
        switch (entry->argument) {
        case OptionArgument::None:
            if (hasValue) {
                out.error = wxString("option ") + entry->name + " takes no argument";
                return out;
            }
            break;
        case OptionArgument::Required:
            if (!hasValue) {
                // "--" needs its own test because OptionOf knows no such option, so TakesArgument
                // would let it pass as a value.
                if (i + 1 >= words.size() || !TakesArgument(words[i + 1]) || words[i + 1] == "--") {
                    out.error = wxString("option ") + entry->name + " needs its argument " + entry->argumentName;
                    return out;
                }
                value = words[++i];
            }
            // Catches both "--config=" and an empty word after "--config".
            if (value.empty()) {
                out.error = wxString("option ") + entry->name + " needs its argument " + entry->argumentName;
                return out;
            }
            break;
        case OptionArgument::Optional:
            // Stricter than for a required argument: the next word is left alone if it begins with
            // even one dash. A value that begins with a dash can still be given as
            // "--list-printers=-x".
            if (!hasValue && i + 1 < words.size() && !words[i + 1].StartsWith("-")) {
                value = words[++i];
                hasValue = true;
            }
            break;
        }

        const wxString name = entry->name;
        if (entry->command != Command::Run) {
            // Compares table entries, so "--help -h" is one command given twice and is accepted.
            // When a command that takes an argument is repeated, the later argument replaces the
            // earlier one.
            if (commandOption && commandOption != entry) {
                out.error = "options " + wxString(commandOption->name) + " and " + name + " cannot be used together";
                return out;
            }
            commandOption = entry;
            out.command = entry->command;
            if (entry->argument != OptionArgument::None)
                out.argument = value;
        } else if (name == "--config") {
            // A repeated setting overwrites the earlier one, so the last --config or --printer
            // counts.
            out.hasConfig = true;
            out.config = value;
        } else if (name == "--printer") {
            out.hasPrinter = true;
            out.printer = value;
        } else if (name == "--quiet") {
            out.quiet = true;
        } else if (name == "--standalone") {
            out.standalone = true;
        }
    }

    // Help and version win over everything else on the line.
    if (out.command == Command::Help || out.command == Command::Version)
        return out;
    // The file named after --monitor becomes the --config file, so ApplyCommandLine needs no case
    // of its own for it. Naming the same file both ways is accepted, but the names are compared as
    // text: "a.ini" and "./a.ini" count as two files.
    if (out.command == Command::Monitor && !out.argument.empty()) {
        if (out.hasConfig && out.config != out.argument) {
            out.error = "--monitor CONFIGFILE and --config name two configuration files";
            return out;
        }
        out.hasConfig = true;
        out.config = out.argument;
    }
    // Word 0 is the program, so a second entry is the first real positional word. commandOption
    // cannot be null here, because it is set together with every command other than Run.
    if (out.command != Command::Run && out.words.size() > 1) {
        out.error = "unexpected word \"" + out.words[1] + "\" after " + commandOption->name;
        return out;
    }
    return out;
}

wxString UsageLine()
{
    return "Usage: vellox [--config FILE] [--printer NAME] [--quiet] [--] [DOCUMENT [CONFIGFILE] [/P:PRINTER]]\n";
}

wxString OptionsHelp()
{
    wxString out;
    for (const OptionSpec& entry : OptionTable()) {
        wxString left = "  ";
        if (entry.alias)
            left += wxString(entry.alias) + ", ";
        left += entry.name;
        if (entry.argumentName)
            left += entry.argument == OptionArgument::Optional ? wxString(" [") + entry.argumentName + "]"
                                                             : wxString(" ") + entry.argumentName;
        // The help texts start in column 28. "  --quiet" has 9 characters and gets 19 spaces; "
        // --list-printers [PRINTER]" has 27 and gets one. A longer left part puts its text on the
        // next line, at the same column.
        if (left.length() < 28)
            left += wxString(' ', 28 - left.length());
        else
            left += "\n" + wxString(' ', 28);
        out += left + wxGetTranslation(entry.help) + "\n";
    }
    return out;
}
