#pragma once
#include <string>

// The folders a run makes for itself alone (the PDF of a print, the private display's
// authority): registered while they exist, so that a run ended by a signal removes every one
// of them before it goes. Paths are the file system's bytes.
namespace PrivateFolders {
void Add(const std::string& path);
// Removes the folder with everything in it and forgets it.
void Remove(const std::string& path);
// Removes every registered folder (the end of a run that is interrupted).
void RemoveAll();
}  // namespace PrivateFolders
