#pragma once
// Helpers of the app tests: waiting on the event loop with a bound, private
// temporary folders, and starting the real executable.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/delivered/DeliveredDatabases.h"
#include "support/TempFolder.h"

extern char** environ;

namespace quillo::apptest {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Runs the event loop until done() or the bound has passed; done()'s last answer.
inline bool WaitUntil(const std::function<bool()>& done, int boundMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > boundMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs act on the modal window of type T once it shows, from inside its loop.
template <class T>
void WhenShown(std::function<void(T*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->deleteLater();
      act(window);
    }
  });
  poll->start(5);
}

// The files a folder holds, recursively, relative to it.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  return names;
}

// The program as a child process, with the given environment variables set.
class QuilloProcess {
 public:
  // errorFile: where the process's stderr goes (empty: this process's own).
  QuilloProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const std::string& errorFile = "") {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<std::string> argText{QUILLO_EXE};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argText) argv.push_back(a.data());
    for (auto& e : envText) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    if (!errorFile.empty())
      ::posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::posix_spawn(&pid_, QUILLO_EXE, &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&files);
  }
  ~QuilloProcess() {
    if (Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  QuilloProcess(const QuilloProcess&) = delete;
  QuilloProcess& operator=(const QuilloProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Running() const { return pid_ > 0 && !ended_; }

  // True when the process has ended within the bound; its exit code then in ExitCode().
  bool WaitForEnd(int boundMs = 30000) {
    return WaitUntil([this] {
      if (!Running()) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
      ended_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }, boundMs);
  }
  void Kill() {
    if (Running()) ::kill(pid_, SIGKILL);
    WaitForEnd();
  }
  int ExitCode() const { return exitCode_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
};

// A program folder laid out with the delivered database files (the start-up
// check would stop at a message box without them) and a private runtime
// folder, for one run of the program.
struct ProgramFolders {
  TempFolder program;
  TempFolder runtime;
  ProgramFolders() { WriteDeliveredDatabases(program.str()); }
  std::map<std::string, std::string> Env() const {
    return {{"QUILLO_PROGRAM_DIR", program.str()},
            {"XDG_RUNTIME_DIR", runtime.str()},
            {"QT_QPA_PLATFORM", "offscreen"}};
  }
  std::string Runtime() const { return runtime.str() + "/"; }
};

}  // namespace quillo::apptest
