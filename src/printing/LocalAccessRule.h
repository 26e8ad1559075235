#pragma once
#include <functional>
#include <string>
#include <vector>

// What a document taken from a hot folder may load when LocalFileAccess is "folder": local files
// only from the document's own folder and below (compared after resolving symbolic links and
// ".."), and nothing from a loopback or link-local address (127.0.0.0/8, ::1, 169.254.0.0/16,
// fe80::/10), where a dropped page could read a local service or a cloud metadata endpoint.
class LocalAccessRule {
public:
    // The addresses a host name stands for (numeric text); the default asks getaddrinfo.
    using Resolver = std::function<std::vector<std::string>(const std::string& host)>;

    explicit LocalAccessRule(std::string folder, Resolver resolver = &ResolveHost);

    // Empty when uri may be loaded; otherwise the blocked address (the file's resolved path, or
    // the host and the local address it stands for).
    std::string Blocked(const std::string& uri) const;

    // Whether a numeric IPv4 or IPv6 address (brackets allowed) is loopback or link-local,
    // IPv4-mapped IPv6 addresses included. False for text that is not a numeric address.
    static bool IsLocalAddress(const std::string& address);
    static std::vector<std::string> ResolveHost(const std::string& host);

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;  // resolved
    Resolver resolver_;
};
