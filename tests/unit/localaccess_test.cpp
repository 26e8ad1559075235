/*
 * Checks which addresses a hot-folder document may load. IsLocalAddress sorts literal addresses
 * into local and other ones. Blocked applies a rule built from a folder and a host resolver to
 * whole URIs, returning an empty string for an allowed one and otherwise a text naming what was
 * refused. The files and the symbolic link must be in place before the URIs are tried, as links
 * are followed to their targets.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "printing/LocalAccessRule.h"
#include "support/TempDir.h"

namespace {

TEST(LocalAccessRuleTest, AddressesThatAreLoopbackOrLinkLocal)
{
    // Short and numeric spellings count too: 2130706433 is 127 x 2^24 + 1, which is 127.0.0.1.
    // febf::1 and fec0::1 sit on either side of the end of the link-local range fe80::/10.
    struct Case {
        const char* address;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},     {"127.255.3.4", true},   {"169.254.169.254", true},
        {"::1", true},           {"[::1]", true},         {"fe80::1", true},
        {"febf::1", true},       {"fe80::1%eth0", true},  {"::ffff:127.0.0.1", true},
        {"::ffff:169.254.1.1", true}, {"2130706433", true}, {"127.1", true},
        {"0x7f.1", true},
        {"10.0.0.1", false},     {"192.168.1.1", false},  {"169.253.1.1", false},
        {"128.0.0.1", false},    {"fec0::1", false},      {"2001:db8::1", false},
        {"example.org", false},  {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalAccessRule::IsLocalAddress(c.address), c.local) << c.address;
}

TEST(LocalAccessRuleTest, HotFolderDocumentsLoadOnlyTheirFolderAndNoLocalService)
{
    TempDir tmp;
    const std::string in = tmp / "in";
    ::mkdir(in.c_str(), 0755);
    ::mkdir((in + "/img").c_str(), 0755);
    WriteBytes(in + "/img/logo.png", "png");
    WriteBytes(tmp / "secret.txt", "s");
    // The link lies inside the permitted folder but points outside it, so a check of the path text
    // alone would let it through.
    ASSERT_EQ(::symlink((tmp / "secret.txt").c_str(), (in + "/img/link.png").c_str()), 0);
    // Stands in for name lookup, so no network is needed. One local address among several is
    // enough to block a host, and a host that resolves to nothing is allowed unless its name is
    // itself local, like cups.localhost.
    const LocalAccessRule rule(in, [](const std::string& host) -> std::vector<std::string> {
        if (host == "metadata.internal")
            return {"10.1.1.1", "169.254.169.254"};
        if (host == "printer.example")
            return {"192.0.2.7"};
        return {};
    });

    const std::string secret = tmp / "secret.txt";
    struct Case {
        std::string uri;
        // For files this is the path after decoding %2E and resolving ".." and links; for hosts,
        // the name, with the offending address added if it came from a lookup.
        std::string blocked;  // empty: allowed
    } cases[] = {
        {"file://" + in + "/doc.html", ""},
        {"file://" + in + "/img/logo.png", ""},
        {"file://" + in + "/img/logo%2Epng?x=1#top", ""},
        {"file://localhost" + in + "/img/logo.png", ""},
        {"file://" + secret, secret},
        {"file://" + in + "/../secret.txt", secret},
        {"file://" + in + "/img/%2E%2E/%2E%2E/secret.txt", secret},
        {"file://" + in + "/img/link.png", secret},
        {"file:///etc/shadow", "/etc/shadow"},
        {"file://otherhost/etc/passwd", "file://otherhost/etc/passwd"},
        {"http://127.0.0.1:8080/admin", "127.0.0.1"},
        {"https://[::1]/", "::1"},
        {"http://169.254.169.254/latest/meta-data/", "169.254.169.254"},
        {"http://user:pw@127.0.0.2/", "127.0.0.2"},
        {"http://localhost:631/", "localhost"},
        {"http://LOCALHOST./", "localhost"},
        {"http://cups.localhost/", "cups.localhost"},
        {"ws://[fe80::1%25eth0]:80/", "fe80::1%25eth0"},
        {"http://metadata.internal/", "metadata.internal (169.254.169.254)"},
        {"http://printer.example/logo.png", ""},
        {"https://example.org/style.css", ""},
        {"data:text/plain,hello", ""},
        {"about:blank", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule.Blocked(c.uri), c.blocked) << c.uri;
}

}  // namespace
