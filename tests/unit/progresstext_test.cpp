// The texts of the progress windows: what is printed, the list entry, the directories watched.
#include <gtest/gtest.h>

#include "printing/ProgressText.h"

namespace {

// UTF-8 on both sides lets the expected texts stay plain char literals, and a mismatch is printed
// as text.
std::string S(const wxString& s) { return s.utf8_string(); }

TEST(ProgressText, SaysWhatIsPrintedWhichEntryAndWhatIsWatched)
{
    // ProgressInfo objects are filled in beforehand and copied into the table, so each row holds
    // its own snapshot.
    struct Case {
        const char* what;
        ProgressInfo info;
        const char* above;
        const char* below;
    };
    ProgressInfo print;
    print.documents = {"file:///home/ann/Quarterly%20report.html"};
    ProgressInfo entry;
    entry.documents = {"/srv/in/b.txt"};
    entry.entry = 3;
    entry.entries = 10;
    ProgressInfo web;
    web.documents = {"https://example.org/a/report?x=1"};
    ProgressInfo idle;
    idle.directories = {"/in/a", "/in/b"};
    // A count of zero still gets its line: the idle monitor expects "Files printed: 0", whereas
    // runs without directories expect an empty lower text.
    idle.printed = 0;
    // The copy keeps both watched directories, so adding a document must extend the upper text by
    // a second line and leave the first as it was.
    ProgressInfo busy = idle;
    busy.documents = {"/in/b/c.html"};
    busy.printed = 4;
    ProgressInfo both;
    both.documents = {"a.html", "/x/b.html"};
    const Case cases[] = {
        {"a file URL by its unescaped name", print, "Quarterly report.html", ""},
        {"a list entry and its number", entry, "b.txt", "3 of 10"},
        {"an address whole", web, "https://example.org/a/report?x=1", ""},
        {"a monitor waiting", idle, "Watching: /in/a, /in/b", "Files printed: 0"},
        {"a monitor printing", busy, "Watching: /in/a, /in/b\nPrinting: c.html", "Files printed: 4"},
        {"several documents at once", both, "a.html, b.html", ""},
    };
    for (const Case& c : cases) {
        const ProgressLines lines = ProgressText(c.info);
        EXPECT_EQ(S(lines.above), c.above) << c.what;
        EXPECT_EQ(S(lines.below), c.below) << c.what;
    }
}

}  // namespace
