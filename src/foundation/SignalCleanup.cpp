#include "foundation/SignalCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace korvi {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A slot is claimed (Filling) before its content is written and published
// (Live) after. A release takes a Live slot (Releasing) before it reads the
// content and gives it back (Live) or frees it after, so that no thread reads
// a slot that another thread is filling. The handler, which may interrupt any
// thread at any point, reads Live and Releasing slots alone: their content is
// whole and stays as it is until the slot is Free again.
enum SlotState : int { Free, Filling, Live, Releasing };

bool HoldsEntry(const std::atomic<int>& state) {
    const int now = state.load(std::memory_order_acquire);
    return now == Live || now == Releasing;
}

struct PathSlot {
    std::atomic<int> state{Free};
    // The file the path named when it was marked: a name that has since
    // been given to another file is left alone.
    dev_t device = 0;
    ino_t inode = 0;
    char path[PATH_MAX] = {};
};

struct GroupSlot {
    std::atomic<int> state{Free};
    pid_t group = 0;
};

// Enough for the working folders of every core's runs and the files in use
// at one time; what finds no slot is only left behind by a signal.
constexpr std::size_t kSlots = 256;
PathSlot pathSlots[kSlots];
GroupSlot groupSlots[kSlots];

template <class Slot, class Fill>
void Claim(Slot (&slots)[kSlots], Fill&& fill) {
    for (Slot& slot : slots) {
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) continue;
        fill(slot);
        slot.state.store(Live, std::memory_order_release);
        return;
    }
}

// Takes a Live slot for a release to read. Another release may hold it for
// one comparison; it is waited for, since the entry may be the one sought.
// False when the slot holds no entry.
bool TakeToRead(std::atomic<int>& state) {
    for (;;) {
        int expected = Live;
        if (state.compare_exchange_weak(expected, Releasing, std::memory_order_acquire)) return true;
        if (expected == Free || expected == Filling) return false;
        if (expected == Releasing) std::this_thread::yield();
    }
}

template <class Slot, class Matches>
void Release(Slot (&slots)[kSlots], Matches&& matches) {
    for (Slot& slot : slots) {
        if (!TakeToRead(slot.state)) continue;
        const bool found = matches(slot);
        slot.state.store(found ? Free : Live, std::memory_order_release);
        if (found) return;
    }
}

// ---- What the handler does: system calls only ---------------------------------

// How deep the handler follows folders inside a working folder.
constexpr int kFolderDepth = 16;

bool IsDotEntry(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// One sweep over the open folder, removing what it can; true when something
// went. A folder is emptied before it is removed; links are removed, never
// followed.
void EmptyFolder(int folder, int depth);

bool SweepFolder(int folder, int depth) {
    alignas(dirent64) char buffer[4096];
    bool removed = false;
    ::lseek(folder, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = ::getdents64(folder, buffer, sizeof buffer);
        if (got <= 0) return removed;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (IsDotEntry(entry->d_name)) continue;
            if (::unlinkat(folder, entry->d_name, 0) == 0) {
                removed = true;
                continue;
            }
            if (errno != EISDIR || depth == 0) continue;
            const int inner = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) continue;
            EmptyFolder(inner, depth - 1);
            ::close(inner);
            if (::unlinkat(folder, entry->d_name, AT_REMOVEDIR) == 0) removed = true;
        }
    }
}

// Removing entries while reading the folder may hide others from the same
// reading: it is swept again until a sweep finds nothing.
void EmptyFolder(int folder, int depth) {
    while (SweepFolder(folder, depth)) {
    }
}

void RemoveMarked(const PathSlot& slot) {
    struct stat now;
    if (::lstat(slot.path, &now) != 0 || now.st_dev != slot.device || now.st_ino != slot.inode) return;
    if (!S_ISDIR(now.st_mode)) {
        ::unlink(slot.path);
        return;
    }
    const int folder = ::open(slot.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    EmptyFolder(folder, kFolderDepth);
    ::close(folder);
    ::rmdir(slot.path);
}

// The children go first, so that none writes into a folder being removed.
void EndChildren() {
    for (GroupSlot& slot : groupSlots)
        if (HoldsEntry(slot.state)) {
            ::kill(-slot.group, SIGKILL);
            ::kill(slot.group, SIGKILL);
        }
    for (GroupSlot& slot : groupSlots)
        if (HoldsEntry(slot.state))
            while (::waitpid(slot.group, nullptr, 0) < 0 && errno == EINTR) {
            }
}

void CleanUpAndEnd(int signal) {
    const int savedErrno = errno;
    EndChildren();
    for (const PathSlot& slot : pathSlots)
        if (HoldsEntry(slot.state)) RemoveMarked(slot);
    errno = savedErrno;
    // The handler was reset to the default on entry and the signal is
    // blocked while it runs: raised again, it ends the program as soon as
    // the handler returns.
    ::raise(signal);
}

}  // namespace

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void RemoveAtSignal(const std::string& path) {
    struct stat marked;
    if (path.size() >= PATH_MAX || path.find('\0') != std::string::npos || ::lstat(path.c_str(), &marked) != 0) return;
    Claim(pathSlots, [&](PathSlot& slot) {
        slot.device = marked.st_dev;
        slot.inode = marked.st_ino;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
    });
}

void ForgetAtSignal(const std::string& path) {
    Release(pathSlots, [&](const PathSlot& slot) { return path == slot.path; });
}

void KillAtSignal(pid_t group) {
    if (group > 0) Claim(groupSlots, [&](GroupSlot& slot) { slot.group = group; });
}

void ForgetChildAtSignal(pid_t group) {
    Release(groupSlots, [&](const GroupSlot& slot) { return slot.group == group; });
}

}  // namespace korvi
