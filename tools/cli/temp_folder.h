#pragma once
// A folder a command makes for itself (the games' settings stores of play and bot) that must
// not outlive it: removed when the object goes, and also when the command is stopped by
// SIGINT, SIGTERM or SIGHUP (Ctrl-C, kill, a closed terminal), after which the process dies
// of that signal as it would have. It lives under $TMPDIR (or /tmp).
//
// A child process a command forks forgets the folders of its parent (forgetTempFoldersInChild)
// and dies with it (the parent's death sends it SIGKILL), so stopping the parent stops all.
#include <string>

namespace cli {

class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes "<TMPDIR>/<prefix>-XXXXXX"; false when it cannot.
  bool create(const std::string& prefix);
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int slot_ = -1;
};

// Child processes that write into such a folder: a signal ends them (SIGKILL) before the
// folder goes, so none can put a file back into it.
void watchChild(int pid);
void unwatchChild(int pid);

// Holds the stop signals back while it lives (one that comes meanwhile is delivered when it
// goes). Around a fork and watchChild: a signal between them would leave a child that nobody
// stops writing into the folder as it goes. A forked child lets its copy go after
// forgetTempFoldersInChild.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  unsigned long long before_[16];  // the signal mask it replaced (room for a sigset_t)
};

// In a child forked by `parent`: the parent's folders are not the child's to remove, and the
// child ends when the parent does; its stop signals are no longer held.
void forgetTempFoldersInChild(int parent);

}  // namespace cli
