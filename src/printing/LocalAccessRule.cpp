/*
 * Decides whether a document may load a given address. Blocked splits on the scheme: a file URL is
 * decoded, resolved and compared with the folder, while an address with a host is checked by name,
 * then as a numeric address, then through the resolver. An empty result means the load may go
 * ahead, so each refusal has to return some text. The folder is resolved once, at construction.
 */
#include "printing/LocalAccessRule.h"

#include <cctype>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "printing/HotFile.h"

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

// The scheme of uri in lower case, empty when it has none.
std::string SchemeOf(const std::string& uri)
{
    const size_t colon = uri.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    // A colon that comes after a slash or another character foreign to a scheme does not end one:
    // "/a:b" has no scheme.
    for (size_t i = 0; i < colon; ++i) {
        const char c = uri[i];
        if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
            return std::string();
    }
    return Lower(uri.substr(0, colon));
}

// The host of "scheme://[userinfo@]host[:port]/...", without brackets, in lower case.
std::string HostOf(const std::string& uri)
{
    size_t at = uri.find("://");
    if (at == std::string::npos)
        return std::string();
    at += 3;
    size_t end = uri.find_first_of("/?#", at);
    std::string authority = uri.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t user = authority.rfind('@');
    if (user != std::string::npos)
        authority = authority.substr(user + 1);
    // A bracketed IPv6 host holds colons itself, so it is cut at the bracket before the port is
    // looked for: "[::1]:80" gives "::1".
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        return Lower(authority.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    const size_t port = authority.find(':');
    std::string host = Lower(authority.substr(0, port));
    while (!host.empty() && host.back() == '.')
        host.pop_back();  // "localhost." is "localhost"
    return host;
}

// Gives 0 to 15, or -1 for a character that is not a hex digit; FileUrlPath relies on the -1 to
// leave a malformed escape alone.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The local path of a "file:" URL ("file:///a/b%20c" -> "/a/b c"); empty when it names another
// host or is not one.
std::string FileUrlPath(const std::string& uri)
{
    // Drops "file:", five characters; Blocked calls this only after SchemeOf returned "file", so
    // they are there.
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        const std::string host = Lower(rest.substr(0, slash));
        if (!host.empty() && host != "localhost")
            return std::string();
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // Query and fragment are cut before decoding, so an escaped "%3F" stays part of the file name
    // as "?".
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space. Decoding is a single pass: "%2541" gives "%41",
        // not "A". An incomplete or non-hex escape is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            path.push_back(char(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    return path;
}

}  // namespace

// A relative folder is resolved against the working directory of this moment. If it cannot be
// resolved, folder_ is empty and Blocked refuses every file URL.
LocalAccessRule::LocalAccessRule(std::string folder, Resolver resolver)
    : folder_(ResolvedPath(folder)), resolver_(std::move(resolver))
{
}

bool LocalAccessRule::IsLocalAddress(const std::string& text)
{
    std::string address = text;
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    // Removes an interface suffix, as in "fe80::1%eth0", before the text is parsed.
    const size_t zone = address.find('%');
    if (zone != std::string::npos)
        address = address.substr(0, zone);
    unsigned char v4[4];
    struct in_addr a4;
    // inet_aton also reads the short and numeric forms ("127.1", "2130706433", "0x7f.1").
    if (::inet_aton(address.c_str(), &a4) != 0) {
        // The address is in network byte order, so v4[0] is its first number on any machine:
        // "127.1" gives 127, 0, 0, 1.
        std::memcpy(v4, &a4, 4);
    } else {
        struct in6_addr a6;
        if (::inet_pton(AF_INET6, address.c_str(), &a6) != 1)
            return false;
        const unsigned char* b = a6.s6_addr;
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(b, loopback, 16) == 0)
            return true;
        // The prefix is ten bits long, so only the top two bits of the second byte count: fe80 to
        // febf match, fec0 does not.
        if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80)
            return true;  // fe80::/10
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(b, mapped, 12) != 0)
            return false;
        std::memcpy(v4, b + 12, 4);
    }
    return v4[0] == 127 || (v4[0] == 169 && v4[1] == 254);
}

std::vector<std::string> LocalAccessRule::ResolveHost(const std::string& host)
{
    std::vector<std::string> found;
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    // Fixing one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0)
        return found;
    for (const struct addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* where = a->ai_family == AF_INET
                                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if (::inet_ntop(a->ai_family, where, text, sizeof text))
            found.emplace_back(text);
    }
    ::freeaddrinfo(list);
    return found;
}

std::string LocalAccessRule::Blocked(const std::string& uri) const
{
    const std::string scheme = SchemeOf(uri);
    if (scheme == "file") {
        const std::string local = FileUrlPath(uri);
        if (local.empty() || local[0] != '/')
            return uri;  // a file on another host, or not a file URL we understand
        const std::string resolved = ResolvedPath(local);
        // When the path cannot be resolved the decoded one is returned instead, because an empty
        // string would mean permission.
        if (folder_.empty() || resolved.empty() || !IsInsideFolder(folder_, resolved))
            return resolved.empty() ? local : resolved;
        return std::string();
    }
    // These addresses name no host to check, and neither does a text without a scheme.
    if (scheme.empty() || scheme == "data" || scheme == "blob" || scheme == "about")
        return std::string();
    const std::string host = HostOf(uri);
    if (host.empty())
        return std::string();
    // ".localhost" is ten characters, so the length test asks for at least one more in front:
    // "a.localhost" matches. These names are refused without asking the resolver.
    if (host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0))
        return host;
    if (IsLocalAddress(host))
        return host;
    if (resolver_) {
        for (const std::string& address : resolver_(host))
            if (IsLocalAddress(address))
                return host + " (" + address + ")";
    }
    return std::string();
}
