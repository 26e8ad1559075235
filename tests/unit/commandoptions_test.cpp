/*
 * Tests the long options, from the raw words to the settings they end up in. ParseOptions takes
 * out the options it knows and leaves the remaining words, program name first, for the older
 * positional parser; ApplyCommandLine then merges both, with the long options winning. A refusal
 * is reported as text in the error field, so tests of accepted lines check that it is empty and
 * tests of refused ones search it for a reason. The help text is checked against the same option
 * table.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/CommandOptions.h"
#include <wx/utils.h>

#include "support/TempDir.h"

namespace {

// Puts the program name in front, because the parsers treat word 0 as the program and start
// reading at word 1.
std::vector<wxString> Words(std::initializer_list<const char*> words)
{
    std::vector<wxString> out{"vellox"};
    for (const char* w : words)
        out.push_back(wxString::FromUTF8(w));
    return out;
}

// Leaves out word 0 and joins the rest: vellox, a.html, b.ini becomes "a.html|b.ini". It serves
// both for comparing leftover words and for naming the case in failure messages.
std::string Joined(const std::vector<wxString>& words)
{
    std::string out;
    for (size_t i = 1; i < words.size(); ++i)
        out += (i > 1 ? "|" : "") + words[i].utf8_string();
    return out;
}

TEST(CommandOptionsTest, EachOption)
{
    // A value may follow as the next word or after an equals sign. A bare -- ends the options and
    // is itself dropped, so -h behind it stays a plain word. A word with a single dash that is no
    // known option, such as -x.html, is kept as a document. The file given to --monitor lands in
    // both config and argument, whereas --check-config fills argument only. When an option is
    // repeated, the last value counts.
    struct Case {
        std::initializer_list<const char*> words;
        Command command;
        const char* positional;  // the words left for ParseCommandLine, joined by "|"
        const char* config;      // nullptr: not given
        const char* printer;
        bool quiet, standalone;
        // The value that belongs to the command itself; empty when the command has none or its
        // optional one was left out.
        const char* argument;
    } cases[] = {
        {{}, Command::Run, "", nullptr, nullptr, false, false, ""},
        {{"report.html", "office.ini", "/P:Laser 2"}, Command::Run, "report.html|office.ini|/P:Laser 2", nullptr, nullptr, false, false, ""},
        {{"--config", "office.ini"}, Command::Run, "", "office.ini", nullptr, false, false, ""},
        {{"--config=office.ini", "report.html"}, Command::Run, "report.html", "office.ini", nullptr, false, false, ""},
        {{"report.html", "--printer", "Laser 2"}, Command::Run, "report.html", nullptr, "Laser 2", false, false, ""},
        {{"--printer=Print to PDF", "a.html"}, Command::Run, "a.html", nullptr, "Print to PDF", false, false, ""},
        {{"--quiet", "a.html", "--standalone"}, Command::Run, "a.html", nullptr, nullptr, true, true, ""},
        {{"--", "--not-an-option", "-h"}, Command::Run, "--not-an-option|-h", nullptr, nullptr, false, false, ""},
        {{"./-name.html"}, Command::Run, "./-name.html", nullptr, nullptr, false, false, ""},
        {{"-x.html"}, Command::Run, "-x.html", nullptr, nullptr, false, false, ""},
        {{"-h"}, Command::Help, "", nullptr, nullptr, false, false, ""},
        {{"a.html", "--help"}, Command::Help, "a.html", nullptr, nullptr, false, false, ""},
        {{"--version", "office.ini"}, Command::Version, "office.ini", nullptr, nullptr, false, false, ""},
        {{"--list-printers"}, Command::ListPrinters, "", nullptr, nullptr, false, false, ""},
        {{"--list-printers", "vellox-virtual"}, Command::ListPrinters, "", nullptr, nullptr, false, false, "vellox-virtual"},
        {{"--list-printers=Print to PDF"}, Command::ListPrinters, "", nullptr, nullptr, false, false, "Print to PDF"},
        {{"--check-config", "office.ini"}, Command::CheckConfig, "", nullptr, nullptr, false, false, "office.ini"},
        {{"--monitor"}, Command::Monitor, "", nullptr, nullptr, false, false, ""},
        {{"--monitor", "hot.ini"}, Command::Monitor, "", "hot.ini", nullptr, false, false, "hot.ini"},
        {{"--config", "hot.ini", "--monitor", "--quiet"}, Command::Monitor, "", "hot.ini", nullptr, true, false, ""},
        {{"--serve"}, Command::Serve, "", nullptr, nullptr, false, false, ""},
        {{"--printer", "a", "--printer", "b"}, Command::Run, "", nullptr, "b", false, false, ""},
    };
    for (const Case& c : cases) {
        const std::vector<wxString> words = Words(c.words);
        SCOPED_TRACE(Joined(words));
        const CommandOptions o = ParseOptions(words);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.command, c.command);
        // Has to be fatal, because the next check indexes word 0.
        ASSERT_FALSE(o.words.empty());
        EXPECT_EQ(o.words[0], "vellox");
        EXPECT_EQ(Joined(o.words), c.positional);
        // The flag is checked apart from the text, since an empty string alone could not tell a
        // missing option from an empty value.
        EXPECT_EQ(o.hasConfig, c.config != nullptr);
        EXPECT_EQ(o.config, c.config ? c.config : "");
        EXPECT_EQ(o.hasPrinter, c.printer != nullptr);
        EXPECT_EQ(o.printer, wxString::FromUTF8(c.printer ? c.printer : ""));
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.standalone, c.standalone);
        EXPECT_EQ(o.argument, wxString::FromUTF8(c.argument));
    }
}

TEST(CommandOptionsTest, EachRefusal)
{
    // A word that looks like an option is never swallowed as a value: in --printer --quiet the
    // name counts as missing, and so does the file in --config --. An empty value after the equals
    // sign is refused in the same way. A file given to --monitor already is the configuration, so
    // a further --config conflicts with it.
    struct Case {
        std::initializer_list<const char*> words;
        const char* reason;  // a part of the reason given
    } cases[] = {
        {{"--foo"}, "unknown option \"--foo\""},
        {{"report.html", "--colour=red"}, "unknown option \"--colour=red\""},
        {{"--config"}, "--config needs its argument FILE"},
        {{"--config="}, "--config needs its argument FILE"},
        {{"--printer", "--quiet", "a.html"}, "--printer needs its argument NAME"},
        {{"--config", "--", "a.ini"}, "--config needs its argument FILE"},
        {{"--check-config"}, "--check-config needs its argument FILE"},
        {{"--quiet=yes"}, "--quiet takes no argument"},
        {{"--list-printers", "--check-config", "a.ini"}, "cannot be used together"},
        {{"--check-config", "a.ini", "report.html"}, "unexpected word \"report.html\""},
        {{"--monitor", "a.ini", "--config", "b.ini"}, "two configuration files"},
    };
    for (const Case& c : cases) {
        const std::vector<wxString> words = Words(c.words);
        const CommandOptions o = ParseOptions(words);
        // Searches for a part of the message only, so its remaining wording can change without
        // breaking the test.
        EXPECT_NE(o.error.find(c.reason), wxString::npos) << Joined(words) << " gave: " << o.error;
    }
}

TEST(CommandOptionsTest, AnExistingFileNamedLikeAnOptionIsADocument)
{
    TempDir dir;
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the results are checked. A failed check then cannot leave later tests in a deleted folder.
    const std::string cwd = wxGetCwd().utf8_string();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // The name is looked up relative to the working directory, hence the change of directory.
    // Because the file exists, the word is a document; --odder.html does not exist and is refused
    // as an option.
    WriteBytes(dir / "--odd.html", "<p>x</p>");
    const CommandOptions o = ParseOptions(Words({"--odd.html", "--quiet"}));
    const CommandOptions missing = ParseOptions(Words({"--odder.html"}));
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(Joined(o.words), "--odd.html");
    EXPECT_TRUE(o.quiet);
    EXPECT_NE(missing.error, "");
}

TEST(CommandOptionsTest, LongOptionsWinOverThePositionalForms)
{
    // The long form wins wherever it stands: --printer Opt beats /P:Slash both after it and before
    // it. Without a long option the positional value holds, and without either the preset one
    // stays.
    struct Case {
        std::initializer_list<const char*> words;
        const char* file;
        const char* config;
        const char* printer;
    } cases[] = {
        {{"--config", "office.ini"}, "", "office.ini", "Default"},
        {{"a.html", "pos.ini", "/P:Slash", "--config", "opt.ini", "--printer", "Opt"}, "a.html", "opt.ini", "Opt"},
        {{"a.html", "/P:Slash"}, "a.html", "default.ini", "Slash"},
        {{"--printer", "Opt", "a.html", "/P:Slash"}, "a.html", "default.ini", "Opt"},
    };
    for (const Case& c : cases) {
        const std::vector<wxString> words = Words(c.words);
        const CommandOptions o = ParseOptions(words);
        ASSERT_EQ(o.error, "") << Joined(words);
        LaunchState launch;
        PrintSetup setup;
        setup.SetDefaults();
        // Set after the defaults, so an untouched path is recognisable. The expected printer name
        // "Default" comes from SetDefaults itself.
        setup.ConfigFilePath = "default.ini";
        ApplyCommandLine(o, launch, setup);
        EXPECT_EQ(launch.FileArgument, c.file) << Joined(words);
        EXPECT_EQ(setup.ConfigFilePath, c.config) << Joined(words);
        EXPECT_EQ(setup.SelectedPrinter, c.printer) << Joined(words);
        DecideRunMode(launch, setup);
        // An empty file argument means browsing; the configuration or printer options alone do not
        // start a print run.
        EXPECT_EQ(launch.Mode, *c.file ? RunMode::SingleFile : RunMode::Browse) << Joined(words);
    }
}

TEST(CommandOptionsTest, HelpListsEveryOption)
{
    const wxString help = OptionsHelp();
    // Walks the table instead of a fixed list, so an option added there is covered without
    // changing this test.
    for (const OptionSpec& entry : OptionTable()) {
        EXPECT_NE(help.find(entry.name), wxString::npos) << entry.name;
        EXPECT_NE(help.find(entry.help), wxString::npos) << entry.name;
    }
    EXPECT_TRUE(UsageLine().StartsWith("Usage: vellox "));
}

}  // namespace
