#pragma once
// TKelpSession groups databases by name, holds the lock settings the file
// I/O uses, and creates temporary databases for datasets that name a
// database no component provides (in this program: every table, which names
// its database by the file's path). TKelpSessionList is the engine-wide list
// of sessions; its first session, "Default", exists from the start.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBLock.h"
#include "platform/data/Component.h"

namespace quillo {

class TKDBDataSet;
class TKelpDatabase;

// True when two database names name the same database. Names that are paths
// (holding "/") compare by their canonical form, exactly: on Linux two names
// that differ in case are two files. Other names compare without case.
bool SameDatabaseName(const std::string& a, const std::string& b);

class TKelpSession : public TComponent {
 public:
  using TNotifyEvent = std::function<void(TKelpSession&)>;

  explicit TKelpSession(TComponent* owner = nullptr);
  ~TKelpSession() override;

  // Properties.
  bool Active() const { return active_; }
  void SetActive(bool value);
  bool AutoSessionName() const { return autoSessionName_; }
  void SetAutoSessionName(bool value);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool value) { keepConnections_ = value; }
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& value);
  bool SQLHourGlass() const { return sqlHourGlass_; }
  void SetSQLHourGlass(bool value) { sqlHourGlass_ = value; }
  int LockRetryCount() const { return lockRetryCount_; }  // 0: retry without limit
  void SetLockRetryCount(int value) { lockRetryCount_ = value < 0 ? 0 : value; }
  int LockWaitTime() const { return lockWaitTime_; }  // milliseconds
  void SetLockWaitTime(int value) { lockWaitTime_ = value < 0 ? 0 : value; }
  TNotifyEvent OnStartup;

  // The component name; with AutoSessionName on it also renames the session.
  void SetName(std::string name);
  virtual void Loaded();

  // Finds or creates (temporary) the database of that name and opens it.
  TKelpDatabase* OpenDatabase(const std::string& databaseName, TComponent* owner, TKDBDataSet* dataSet,
                              bool addRef);
  // Drops one reference; at 0 a temporary database is freed, another closed,
  // unless it keeps its connection.
  void CloseDatabase(TKelpDatabase* database);
  TKelpDatabase* FindDatabase(const std::string& databaseName) const;
  void LockSession();
  void UnlockSession();

  int DatabaseCount() const { return int(databases_.size()); }
  TKelpDatabase* Databases(int index) const { return databases_.at(std::size_t(index)); }
  // The automatic session number; -1 until one is taken.
  int AutoSessionNumber() const { return autoNumber_; }

 private:
  friend class TKelpDatabase;
  friend class TKelpSessionList;
  [[noreturn]] void Error(const std::string& message) const;
  void CheckInactive() const;
  void StartSession(bool value);
  void ValidateAutoSession(TComponent* owner, bool enabling) const;
  void MakeAutoSessionName();
  void UpdateSessionName();
  void SetSessionNameDirect(const std::string& value);
  void AddDatabase(TKelpDatabase* database);
  void RemoveDatabase(TKelpDatabase* database);
  // Frees a temporary database the session owns.
  void FreeTemporary(TKelpDatabase* database);

  bool active_ = false;
  bool autoSessionName_ = false;
  bool keepConnections_ = false;
  std::string sessionName_;
  bool sqlHourGlass_ = true;
  int lockRetryCount_ = kDefaultLockRetryCount;
  int lockWaitTime_ = kDefaultLockWaitTime;
  bool streamedActive_ = false;
  bool settingAutoName_ = false;
  int autoNumber_ = -1;
  int lockCount_ = 0;
  std::vector<TKelpDatabase*> databases_;
  std::vector<std::unique_ptr<TKelpDatabase>> temporaries_;
};

// The engine-wide list of sessions, and of the database and dataset
// components an automatic session name reaches through their owner.
class TKelpSessionList {
 public:
  static TKelpSessionList& Instance();

  // Empty name: the default session; unknown: "Invalid session name %s".
  TKelpSession* GetSession(const std::string& name);
  // Empty name: the default session; nullptr when none has the name.
  TKelpSession* FindSession(const std::string& name);
  void AddSession(TKelpSession* session);
  void RemoveSession(TKelpSession* session);
  int Count();
  TKelpSession* Sessions(int index);
  TKelpSession* DefaultSession();
  bool CreatingDefault() const { return creatingDefault_; }

  // The engine-wide critical section (session start and stop, automatic
  // numbers, LockSession).
  std::recursive_mutex& CriticalSection() { return criticalSection_; }
  int TakeAutoNumber();
  void ReleaseAutoNumber(int number);

  void AddComponent(TKelpDatabase* database);
  void RemoveComponent(TKelpDatabase* database);
  void AddComponent(TKDBDataSet* dataSet);
  void RemoveComponent(TKDBDataSet* dataSet);
  std::vector<TKelpDatabase*> DatabasesOwnedBy(TComponent* owner);
  std::vector<TKDBDataSet*> DataSetsOwnedBy(TComponent* owner);

 private:
  TKelpSessionList() = default;
  std::mutex listLock_;
  std::recursive_mutex criticalSection_;
  std::vector<TKelpSession*> sessions_;
  std::vector<bool> autoNumbers_;
  std::vector<TKelpDatabase*> allDatabases_;
  std::vector<TKDBDataSet*> allDataSets_;
  TKelpSession* default_ = nullptr;
  bool creatingDefault_ = false;
};

// The engine's default session, "Default".
TKelpSession& DefaultSession();
inline TKelpSessionList& Sessions() { return TKelpSessionList::Instance(); }

}  // namespace quillo
