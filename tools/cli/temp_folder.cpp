#include "tools/cli/temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace cli {

namespace {

// The folders to remove on a signal, as plain characters: the handler may only make
// async-signal-safe calls (no allocation, no library code that could hold a lock).
constexpr int kSlots = 8;
constexpr size_t kPathMax = 512;
char g_paths[kSlots][kPathMax];
volatile sig_atomic_t g_used[kSlots];
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kChildren = 64;
volatile sig_atomic_t g_children[kChildren];

// Removes everything below the folder open as `fd`, then nothing else; depth-first with the
// raw directory reads of the kernel, a fixed buffer per level.
void emptyFolder(int fd, int depth) {
  if (depth > 16) return;
  alignas(8) char buf[2048];
  // Passes over the folder until one removes nothing more (an entry that cannot go stays).
  for (int pass = 0; pass < 64; ++pass) {
    bool removed = false;
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        // A record of the kernel's: inode (8 bytes), offset (8), length (2), type (1), name.
        unsigned short length = 0;
        std::memcpy(&length, buf + at + 16, sizeof length);
        const unsigned char type = static_cast<unsigned char>(buf[at + 18]);
        const char* name = buf + at + 19;
        if (length == 0) break;
        at += length;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (type == DT_DIR) {
          const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
          if (sub >= 0) {
            emptyFolder(sub, depth + 1);
            close(sub);
          }
          removed |= unlinkat(fd, name, AT_REMOVEDIR) == 0;
        } else {
          removed |= unlinkat(fd, name, 0) == 0;
        }
      }
    }
    if (!removed) return;
    // Entries were removed while reading: read the folder again from its start.
    lseek(fd, 0, SEEK_SET);
  }
}

void removeFolder(const char* path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) return;
    emptyFolder(fd, 0);
    close(fd);
    if (rmdir(path) == 0) return;
  }
}

void onSignal(int sig) {
  for (int i = 0; i < kChildren; ++i) {
    const pid_t child = static_cast<pid_t>(g_children[i]);
    if (child <= 0) continue;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    g_children[i] = 0;
  }
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i]) {
      removeFolder(g_paths[i]);
      g_used[i] = 0;
    }
  // Dies of the signal, as it would have without this handler.
  signal(sig, SIG_DFL);
  raise(sig);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kSignals) {
    struct sigaction now {
    }, before{};
    sigaction(sig, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // e.g. started with nohup: keep ignoring
    now.sa_handler = onSignal;
    sigemptyset(&now.sa_mask);
    for (int s : kSignals) sigaddset(&now.sa_mask, s);
    sigaction(sig, &now, nullptr);
  }
}

}  // namespace

bool TempFolder::create(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (pattern.size() >= kPathMax) return false;
  installHandlers();
  // A stop signal that comes between making the folder and noting it down would leave the
  // folder behind: hold those signals back until it is noted (one pending is delivered then).
  StopSignalsHeld held;
  if (!mkdtemp(pattern.data())) return false;
  dir_ = pattern;
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) continue;
    std::memcpy(g_paths[i], dir_.c_str(), dir_.size() + 1);
    g_used[i] = 1;
    slot_ = i;
    break;
  }
  return true;
}

TempFolder::~TempFolder() {
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  if (slot_ >= 0) g_used[slot_] = 0;  // after: a signal in the middle still removes the rest
}

static_assert(sizeof(sigset_t) <= sizeof(unsigned long long[16]), "room for a signal mask");

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : kSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, reinterpret_cast<sigset_t*>(before_));
}

StopSignalsHeld::~StopSignalsHeld() {
  sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr);
}

void watchChild(int pid) {
  for (int i = 0; i < kChildren; ++i)
    if (g_children[i] == 0) {
      g_children[i] = pid;
      return;
    }
}

void unwatchChild(int pid) {
  for (int i = 0; i < kChildren; ++i)
    if (g_children[i] == pid) g_children[i] = 0;
}

void forgetTempFoldersInChild(int parent) {
  for (int i = 0; i < kSlots; ++i) g_used[i] = 0;
  for (int i = 0; i < kChildren; ++i) g_children[i] = 0;
  for (int sig : kSignals) {
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    if (before.sa_handler == onSignal) signal(sig, SIG_DFL);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // the parent is already gone
  // Forked under StopSignalsHeld: the child takes its stop signals again, at their defaults.
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : kSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

}  // namespace cli
