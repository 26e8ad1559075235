// Where the configuration lives: beside the program, or the system's file with the user's over it,
// key by key; saving writes the user's own file with only what differs from the system's.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "app/ConfigLocation.h"
#include "config/Configuration.h"
#include "config/PrintSetup.h"
#include "fakes/FakeUserInterface.h"
#include "support/TempDir.h"

namespace {

// Points the system folder and the user's configuration folder into a test folder.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

std::string Group(const std::string& key, const std::string& value) { return "[" + key + "]\r\n" + value + "\r\n\r\n"; }

class ConfigLocationTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnvironment sysconf{"VELLOX_SYSCONFDIR", dir / "etc"};
    ScopedEnvironment xdg{"XDG_CONFIG_HOME", dir / "config"};
    FakeUserInterface ui;
};

TEST_F(ConfigLocationTest, BesideTheProgramOrTheSystemAndUserFiles)
{
    ::mkdir((dir / "bin").c_str(), 0755);
    // A private copy in a folder that can be written: beside it, as before.
    ConfigFiles files = DefaultConfigFiles(wxString::FromUTF8(dir / "bin/vellox"));
    EXPECT_EQ(files.path, wxString::FromUTF8(dir / "bin/vellox.ini"));
    EXPECT_EQ(files.systemPath, "");

    // Installed under /usr: the system file and the user's.
    files = DefaultConfigFiles("/usr/bin/vellox");
    EXPECT_EQ(files.systemPath, wxString::FromUTF8(dir / "etc/vellox.ini"));
    EXPECT_EQ(files.path, wxString::FromUTF8(dir / "config/vellox/vellox.ini"));

    // Without XDG_CONFIG_HOME: ~/.config.
    {
        ScopedEnvironment home("HOME", dir / "home");
        ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(DefaultConfigFiles("/usr/bin/vellox").path, wxString::FromUTF8(dir / "home/.config/vellox/vellox.ini"));
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }

    // A folder the user cannot write (a root user can write any folder, so only for others).
    if (::geteuid() != 0) {
        ::mkdir((dir / "ro").c_str(), 0555);
        EXPECT_EQ(DefaultConfigFiles(wxString::FromUTF8(dir / "ro/vellox")).systemPath,
                  wxString::FromUTF8(dir / "etc/vellox.ini"));
        // ... unless a file is there already.
        ::chmod((dir / "ro").c_str(), 0755);
        WriteBytes(dir / "ro/vellox.ini", Group("NumCopies", "2"));
        ::chmod((dir / "ro").c_str(), 0555);
        EXPECT_EQ(DefaultConfigFiles(wxString::FromUTF8(dir / "ro/vellox")).systemPath, "");
        ::chmod((dir / "ro").c_str(), 0755);
    }
}

TEST_F(ConfigLocationTest, TheUsersFileOverTheSystemsKeyByKeyAndSavingOnlyWhatDiffers)
{
    ::mkdir((dir / "etc").c_str(), 0755);
    const std::string system = dir / "etc/vellox.ini";
    const std::string user = dir / "config/vellox/vellox.ini";
    WriteBytes(system, Group("SelectedPrinter", "office") + Group("NumCopies", "2") + Group("TopMargin", "20"));

    PrintSetup setup;
    setup.ConfigFilePath = wxString::FromUTF8(user);
    LoadLayeredConfiguration(setup, wxString::FromUTF8(system), setup.ConfigFilePath, ui);
    EXPECT_EQ(setup.SelectedPrinter, "office");
    EXPECT_EQ(setup.NumCopies, "2");
    EXPECT_EQ(setup.LeftMargin, "10");  // neither file: the default

    // The user changes two settings and saves: the folder is made, and only those two are written.
    setup.NumCopies = "3";
    setup.LeftMargin = "5";
    ASSERT_TRUE(SaveConfiguration(setup, setup.ConfigFilePath, ui));
    EXPECT_EQ(ReadBytes(user), Group("NumCopies", "3") + Group("LeftMargin", "5"));
    EXPECT_TRUE(ui.messages.empty());

    // A later change in the system file reaches every key the user did not change.
    WriteBytes(system, Group("SelectedPrinter", "laser") + Group("NumCopies", "4") + Group("TopMargin", "20"));
    PrintSetup again;
    again.ConfigFilePath = wxString::FromUTF8(user);
    LoadLayeredConfiguration(again, wxString::FromUTF8(system), again.ConfigFilePath, ui);
    EXPECT_EQ(again.SelectedPrinter, "laser");
    EXPECT_EQ(again.NumCopies, "3");
    EXPECT_EQ(again.LeftMargin, "5");
    EXPECT_EQ(again.TopMargin, "20");

    // Set back to the system's value, a key leaves the user's file.
    again.NumCopies = "4";
    ASSERT_TRUE(SaveConfiguration(again, again.ConfigFilePath, ui));
    EXPECT_EQ(ReadBytes(user), Group("LeftMargin", "5"));

    // Without a system file every key is the user's.
    ::unlink(system.c_str());
    ::unlink(user.c_str());
    ASSERT_TRUE(SaveConfiguration(again, again.ConfigFilePath, ui));
    EXPECT_NE(ReadBytes(user).find(Group("SelectedPrinter", "laser")), std::string::npos);
    EXPECT_NE(ReadBytes(user).find("[PaperTray]"), std::string::npos);

    // A file named alone (Load Configuration File) is no longer layered.
    PrintSetup alone;
    LoadConfiguration(alone, wxString::FromUTF8(user), ui);
    EXPECT_EQ(alone.SystemConfigFilePath, "");
}

TEST_F(ConfigLocationTest, AFailedSaveNamesTheFileByItsFullPath)
{
    WriteBytes(dir / "blocker", "not a folder");
    PrintSetup setup;
    setup.SetDefaults();
    const std::string cwd = wxGetCwd().utf8_string();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    SaveConfiguration(setup, "blocker/vellox.ini", ui);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, wxString::FromUTF8("Can not create .ini file\n" + dir / "blocker/vellox.ini"));
}

}  // namespace
