#pragma once
#include <vector>

#include <wx/string.h>

// The long options of the command line, beside the positional forms (DOCUMENT [CONFIGFILE]
// [/P:PRINTER]) that ParseCommandLine reads. One table names every option: the parser, the
// refusals and --help are all made from it.

// What a start of the program is asked to do.
enum class Command {
    Run,           // print the document or list, or open the window (the run mode decides)
    Help,          // --help, -h
    Version,       // --version
    ListPrinters,  // --list-printers [PRINTER]
    CheckConfig,   // --check-config FILE
    Monitor,       // --monitor [CONFIGFILE]: unattended directory monitoring
    Serve,         // --serve: the user's resident engine
};

enum class OptionArgument { None, Required, Optional };

struct OptionSpec {
    const char* name;          // "--config"
    const char* alias;         // "-h", or nullptr
    OptionArgument argument;
    const char* argumentName;  // "FILE", or nullptr
    Command command;           // the command the option selects; Command::Run for a setting
    const char* help;          // one line of --help
};

// Every option, in the order --help lists them.
const std::vector<OptionSpec>& OptionTable();

// The command line split into its options and its positional words.
struct CommandOptions {
    Command command = Command::Run;
    std::vector<wxString> words;  // word 0 and the positional words, for ParseCommandLine
    bool hasConfig = false;
    wxString config;              // --config FILE (or --monitor's CONFIGFILE)
    bool hasPrinter = false;
    wxString printer;             // --printer NAME
    bool quiet = false;           // --quiet
    bool standalone = false;      // --standalone
    wxString argument;            // --list-printers PRINTER, --check-config FILE, --monitor CONFIGFILE
    wxString error;               // why the command line is refused; empty when it is not
};

// Reads the words (word 0 the program). A word beginning with "--" is an option ("--name VALUE"
// or "--name=VALUE"); one that is no option but names an existing file is a document; after
// "--" every word is positional. "-h" is "--help". Refused, with the reason in error: an unknown
// option, an option without its argument, an argument given to an option that takes none, two
// commands at once, and positional words where the command takes none.
CommandOptions ParseOptions(const std::vector<wxString>& words);

// The one-line usage shown with a refusal (and first in --help), ending in "\n".
wxString UsageLine();

// The options part of --help, one option per entry, made from the table.
wxString OptionsHelp();
