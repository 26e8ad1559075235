/*
 * Finds and checks the folder and socket of the user's resident engine, connects to it, describes
 * this build and sends messages. ConnectToEngine goes from the outside in: the folder's owner and
 * mode, then the socket file, then the user at the other end of the connection, and it gives up
 * with -1 at the first check that fails. PrepareFolder is the counterpart that creates the folder
 * and applies the same FolderIsPrivate test. An empty string from FolderFor means that there is no
 * usable place.
 */
#include "app/EngineSocket.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


namespace enginesocket {

std::string FolderFor(const std::string& runtimeDir)
{
    if (runtimeDir.empty() || runtimeDir[0] != '/')
        return std::string();
    std::string folder = runtimeDir;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/vellox";
    // The ">=" keeps a byte for the terminating zero, which ConnectToEngine copies along without a
    // length check of its own. With the 108 bytes Linux has for sun_path, a folder of 95
    // characters fits (95 + 12 + 1) and one of 96 does not.
    if (folder.size() + std::strlen("/engine.sock") >= sizeof(sockaddr_un::sun_path))
        return std::string();
    return folder;
}

std::string SocketPathFor(const std::string& runtimeDir)
{
    const std::string folder = FolderFor(runtimeDir);
    return folder.empty() ? folder : folder + "/engine.sock";
}

bool FolderIsPrivate(const std::string& folder, uid_t uid, std::string& reason)
{
    // lstat looks at a symbolic link itself, so a link to a directory fails the directory test
    // below; stat would follow it.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = folder + " is not a folder";
        return false;
    }
    if (st.st_uid != uid) {
        reason = folder + " belongs to another user";
        return false;
    }
    // The mask covers the six bits for group and others: 0750 leaves 050 and is refused, 0700
    // leaves 0.
    if (st.st_mode & 077) {
        reason = folder + " can be reached by other users";
        return false;
    }
    return true;
}

bool PrepareFolder(const std::string& folder, std::string& reason)
{
    // A folder that is already there is no error; whether it will do is decided by the check at
    // the end.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Only a real directory of this user has its mode changed. The result of chmod is not needed,
    // because FolderIsPrivate reads the mode again.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077))
        ::chmod(folder.c_str(), 0700);
    return FolderIsPrivate(folder, ::getuid(), reason);
}

bool PeerUid(int fd, uid_t& uid)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    // The length is compared too, so that a partly filled structure is not taken for credentials.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    uid = cred.uid;
    return true;
}

pid_t PeerPid(int fd)
{
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return 0;
    return cred.pid;
}

int ConnectToEngine(const std::string& runtimeDir)
{
    const std::string folder = FolderFor(runtimeDir);
    std::string reason;
    if (folder.empty() || !FolderIsPrivate(folder, ::getuid(), reason))
        return -1;
    const std::string path = folder + "/engine.sock";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return -1;
    // Non-blocking for the connect, which then fails at once on a full backlog instead of waiting
    // for the engine to accept.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    uid_t peer = 0;
    // The peer is asked for only after a successful connect. PeerAllowed gets known as false in
    // either failure, so the descriptor is closed on one path.
    const bool known = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerUid(fd, peer);
    if (!PeerAllowed(known, peer, ::getuid())) {
        ::close(fd);
        return -1;
    }
    // Blocking from here on: every wait has its own poll with a bound.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// Callback for dl_iterate_phdr that appends the build id in hexadecimal to the string behind data.
// It returns 1 whether or not it found one, which ends the iteration before the shared libraries,
// whose ids are not wanted.
int FindBuildId(struct dl_phdr_info* info, size_t, void* data)
{
    auto* out = static_cast<std::string*>(data);
    // The first object is the program itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE)
            continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to a multiple of four bytes: a size of 5 takes
            // up 8. The same rounding below leads to the next note.
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char hex[] = "0123456789abcdef";
                for (unsigned k = 0; k < note->n_descsz; ++k) {
                    const unsigned char b = static_cast<unsigned char>(desc[k]);
                    // High half first, so the byte 0xa7 becomes "a7".
                    out->push_back(hex[b >> 4]);
                    out->push_back(hex[b & 15]);
                }
                return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

std::string ExecutableFile()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

serve::Identity OwnIdentity(const std::string& version)
{
    serve::Identity id;
    id.version = version;
    id.executable = ExecutableFile();
    dl_iterate_phdr(FindBuildId, &id.buildId);
    // A program linked without a build id is told apart by size and modification time, down to the
    // nanosecond. The words "size" and "time" keep this form from looking like a hexadecimal id.
    if (id.buildId.empty()) {
        struct stat st {};
        if (::stat("/proc/self/exe", &st) == 0)
            id.buildId = "size " + std::to_string(st.st_size) + " time " + std::to_string(st.st_mtim.tv_sec) + "." +
                         std::to_string(st.st_mtim.tv_nsec);
    }
    return id;
}

bool SendAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, so the loop goes on from done. An interrupted call
        // is repeated; any other failure ends it, possibly with part of the data already sent.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool SendMessage(int fd, serve::Type type, const std::string& payload)
{
    return SendAll(fd, serve::Encode({type, payload}));
}

}  // namespace enginesocket
