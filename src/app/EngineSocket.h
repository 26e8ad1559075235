#pragma once
#include <string>
#include <sys/types.h>

#include "app/ServeProtocol.h"

// Where the user's resident engine listens, and the checks both sides make: the folder
// $XDG_RUNTIME_DIR/vellox/ (0700, the user's own, not a link) holds the socket "engine.sock"
// (0600) and the lock "engine.lock" that one engine per user holds while it runs.
namespace enginesocket {

// The folder for a runtime directory ("" when runtimeDir is not an absolute path, or the
// socket's path would not fit a socket address).
std::string FolderFor(const std::string& runtimeDir);
std::string SocketPathFor(const std::string& runtimeDir);

// The folder is fit to hold the socket for user uid: a real directory (no link) owned by uid,
// with no access for group or others. Why not, in reason.
bool FolderIsPrivate(const std::string& folder, uid_t uid, std::string& reason);
// Creates the folder (0700) when missing, takes group and other access away from one of the
// user's own, and then checks it as FolderIsPrivate does.
bool PrepareFolder(const std::string& folder, std::string& reason);

// The user at the other end of a connected Unix socket (SO_PEERCRED); false when unknown.
bool PeerUid(int fd, uid_t& uid);
// The process at the other end (0 when unknown).
pid_t PeerPid(int fd);
// A connection is taken from (or handed to) the same user only.
inline bool PeerAllowed(bool known, uid_t peer, uid_t self) { return known && peer == self; }

// Connects to the socket of runtimeDir without waiting: -1 when there is no engine (no folder,
// a folder or socket that is not the user's own, nobody listening, a full backlog) or its peer
// is another user.
int ConnectToEngine(const std::string& runtimeDir);

// This program's identity: protocol, the version given, the build's id (the executable's GNU
// build id, else its size and time), and the executable's path.
serve::Identity OwnIdentity(const std::string& version);

// Writes all of data; false when the connection is gone (no SIGPIPE is raised).
bool SendAll(int fd, const std::string& data);
// Sends one message.
bool SendMessage(int fd, serve::Type type, const std::string& payload = std::string());

}  // namespace enginesocket
