/*
 * Keeps one process-wide set of folder paths, created on first use, and deletes the folders with
 * their contents singly or all together.
 */
#include "core/PrivateFolders.h"

#include <cstdio>
#include <set>

#include <ftw.h>

namespace {

std::set<std::string>& Folders()
{
    static std::set<std::string> folders;
    return folders;
}

void RemoveTree(const std::string& dir)
{
    // FTW_DEPTH visits contents before their folder, since remove needs it empty; FTW_PHYS deletes
    // links without following them.
    if (dir.empty())
        return;
    ::nftw(dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
}

}  // namespace

void PrivateFolders::Add(const std::string& path)
{
    if (!path.empty())
        Folders().insert(path);
}

void PrivateFolders::Remove(const std::string& path)
{
    RemoveTree(path);
    Folders().erase(path);
}

void PrivateFolders::RemoveAll()
{
    for (const std::string& dir : Folders())
        RemoveTree(dir);
    Folders().clear();
}
