#pragma once
// Running part of a test as another user, for the permission cases of the
// database's journal file. Only a test run as root can switch users; the
// cases that need two users skip otherwise.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace quillo::testing {

// Two unprivileged users sharing one group.
constexpr uid_t kUserA = 65534, kUserB = 65533;
constexpr gid_t kSharedGroup = 100;

inline bool CanSwitchUsers() { return ::geteuid() == 0; }

// Runs fn in a child process as uid/gid under umask 022; answers its exit
// code (fn's failures are printed and give 3; a signal gives 128 + it).
template <typename Fn>
int AsUser(uid_t uid, gid_t gid, Fn&& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    if (CanSwitchUsers() && (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(5);
    ::umask(022);
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "as user %u: %s\n", unsigned(uid), e.what());
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace quillo::testing
