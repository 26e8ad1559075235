// The control's own operations through the real engine: title replacement, navigation, zoom,
// find, source view, editing queries, preferences, and the engine's start-up folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/support/TempDir.h"
#include "WebRig.h"
#include "browser/BrowserEngine.h"
#include "config/PrintSetup.h"
#include "core/PrivateFolders.h"

TEST(WebControl, ReplacedTitleIsWhatTheTitleCodePrints)
{
    TempDir tmp;
    FakeSpooler spooler;
    std::string copy;
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    setup.PrintHeaders = true;
    setup.LeftHeader = "Title";
    setup.CenterHeader = setup.RightHeader = "--blank--";
    setup.PrintFooters = false;
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    ASSERT_TRUE(rig.Load(PrintFixture("titled.html")));
    PumpUntil([&] { return rig.title == "Original Title"; }, 2000);

    rig.web->ReplaceTitleWithFileName("report & summary.html");
    ASSERT_TRUE(PumpUntil([&] { return rig.title == "report & summary.html"; }, 3000)) << rig.title;
    // The SVG's own title element is not the document's and stays.
    EXPECT_EQ("svg title stays", rig.Eval("document.querySelector('svg title').textContent").utf8_string());

    // A print asked for right after the edit prints the edited title.
    rig.printer->SetPageSettings(PageSettings{8.27, 11.69, 0.6, 0.6, 0.6, 0.6});
    rig.printer->PrintPage(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.list.empty(); }, 10000));
    ASSERT_TRUE(outcomes.list[0].ok) << outcomes.list[0].message;
    EXPECT_EQ("report & summary.html", spooler.submits[0].ticket.title.utf8_string());
}

TEST(WebControl, NavigationZoomFindSourceAndEditing)
{
    WebRig rig;
    ASSERT_TRUE(rig.Load(PrintFixture("titled.html")));
    ASSERT_TRUE(rig.Load(PrintFixture("three-pages.html")));
    EXPECT_TRUE(rig.web->CanGoBack());
    EXPECT_FALSE(rig.web->CanGoForward());
    int before = rig.finished;
    ASSERT_TRUE(rig.web->GoBack());
    ASSERT_TRUE(PumpUntil([&] { return rig.finished > before && !rig.web->IsLoading(); }, 5000));
    EXPECT_NE(wxNOT_FOUND, rig.web->GetCurrentURI().Find("titled.html"));
    EXPECT_TRUE(rig.web->CanGoForward());

    rig.web->SetTextZoom(rig.web->GetTextZoom() + 0.1f);
    EXPECT_NEAR(1.1, rig.web->GetTextZoom(), 1e-4);
    rig.web->SetTextZoom(1.0f);
    EXPECT_NEAR(1.0, rig.web->GetTextZoom(), 1e-4);

    EXPECT_FALSE(rig.web->FindText(""));
    EXPECT_TRUE(rig.web->FindText("needle", 36));
    EXPECT_EQ("needle", rig.Eval("String(window.getSelection())").utf8_string());

    // Selecting text in the page enables Copy; nothing selected disables it.
    rig.Eval("var r = document.createRange(); r.selectNodeContents(document.querySelector('p'));"
              "getSelection().removeAllRanges(); getSelection().addRange(r); ''");
    EXPECT_TRUE(PumpUntil([&] { return rig.web->CanCopy(); }, 3000));
    EXPECT_FALSE(rig.web->CanCut());
    rig.Eval("getSelection().removeAllRanges(); ''");
    EXPECT_TRUE(PumpUntil([&] { return !rig.web->CanCopy(); }, 3000));

    EXPECT_TRUE(rig.web->SetIntPreference("network.cookie.cookieBehavior", 2));
    EXPECT_TRUE(rig.web->SetIntPreference("privacy.popups.policy", 2));
    EXPECT_FALSE(rig.web->SetIntPreference("browser.other", 1));

    // The source comes as text; the page shown stays.
    before = rig.finished;
    bool fetched = false;
    wxString source;
    ASSERT_TRUE(rig.web->FetchSource([&](bool ok, const wxString& text) {
        fetched = ok;
        source = text;
    }));
    ASSERT_TRUE(PumpUntil([&] { return fetched; }, 5000));
    EXPECT_NE(wxNOT_FOUND, source.Find("<title>Original Title</title>"));
    PumpFor(100);
    EXPECT_EQ(before, rig.finished);
    EXPECT_EQ("Original Title", rig.Eval("document.title").utf8_string());
}

TEST(BrowserEngine, ProfileFolderIsOurOwnPrivateFolder)
{
    TempDir tmp;
    struct stat st;
    // Absent: made, mode 0700.
    const wxString base = wxString::FromUTF8(tmp.path());
    wxString dir = BrowserEngine::ChooseProfileDirectory(base);
    EXPECT_EQ(base + "/kwkh01.tmp", dir);
    ASSERT_EQ(0, lstat(dir.fn_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // Ours already (with a trailing separator in the temporary directory): reused, made private.
    chmod(dir.fn_str(), 0755);
    EXPECT_EQ(dir, BrowserEngine::ChooseProfileDirectory(base + "/"));
    ASSERT_EQ(0, lstat(dir.fn_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // A link or a file in its place: a private folder of its own name instead.
    TempDir other;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        TempDir t;
        const std::string fixed = t / "kwkh01.tmp";
        if (kind == 0)
            ASSERT_EQ(0, symlink(other.path().c_str(), fixed.c_str()));
        else if (kind == 1)
            WriteBytes(fixed, "x");
        else {
            ASSERT_EQ(0, mkdir(fixed.c_str(), 0700));
            if (geteuid() != 0)
                GTEST_SKIP() << "giving a folder to another user needs root";
            ASSERT_EQ(0, chown(fixed.c_str(), 65534, 65534));
        }
        const wxString chosen = BrowserEngine::ChooseProfileDirectory(wxString::FromUTF8(t.path()));
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(wxString::FromUTF8(t / ("kwkh01-" + std::to_string(geteuid()) + ".tmp")), chosen);
        ASSERT_EQ(0, lstat(chosen.fn_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(geteuid(), st.st_uid);
        EXPECT_EQ(0700u, st.st_mode & 0777);
        // The user's next run takes the same folder: runs leave no new folder each.
        EXPECT_EQ(chosen, BrowserEngine::ChooseProfileDirectory(wxString::FromUTF8(t.path())));
    }
}

TEST(BrowserEngine, ProfileFolderOfARunAloneGoesWithTheRun)
{
    // Both the documented name and the user's own name taken by links.
    TempDir t, other;
    ASSERT_EQ(0, symlink(other.path().c_str(), (t / "kwkh01.tmp").c_str()));
    ASSERT_EQ(0, symlink(other.path().c_str(), (t / ("kwkh01-" + std::to_string(geteuid()) + ".tmp")).c_str()));
    const wxString chosen = BrowserEngine::ChooseProfileDirectory(wxString::FromUTF8(t.path()));
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(0u, chosen.find(wxString::FromUTF8(t.path() + "/kwkh01.")));
    EXPECT_TRUE(PathExists(std::string(chosen.utf8_str().data())));
    PrivateFolders::RemoveAll();  // what the end of the run does
    EXPECT_FALSE(PathExists(std::string(chosen.utf8_str().data())));
}

TEST(BrowserEngine, PluginDirectoriesKeepOrderAndOnlyExistingOnes)
{
    TempDir a, b;
    const size_t before = BrowserEngine::PluginDirectories().size();
    EXPECT_TRUE(BrowserEngine::AddPluginDirectory(wxString::FromUTF8(a.path())));
    EXPECT_FALSE(BrowserEngine::AddPluginDirectory(wxString::FromUTF8(a / "missing")));
    EXPECT_TRUE(BrowserEngine::AddPluginDirectory(wxString::FromUTF8(b.path())));
    const auto& dirs = BrowserEngine::PluginDirectories();
    ASSERT_EQ(before + 2, dirs.size());
    EXPECT_EQ(wxString::FromUTF8(a.path()), dirs[before]);
    EXPECT_EQ(wxString::FromUTF8(b.path()), dirs[before + 1]);
    // Started once, a second start is the same engine.
    EXPECT_TRUE(BrowserEngine::StartEngine("/somewhere/else"));
    EXPECT_TRUE(BrowserEngine::IsOk());
    EXPECT_NE(nullptr, BrowserEngine::GetContext());
}
