#pragma once
// TKelpDatabase: one database file (or caller-owned memory stream) and its
// connection: the file I/O object, the table list, one table I/O per table,
// the password and the access decision, the datasets open on it and the
// flush timer. It belongs to a session (TKelpSession), which supplies the
// lock settings and creates temporary databases for datasets.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "platform/data/Component.h"

namespace quillo {

class TKDBDataSet;
class TKelpSession;
class TKelpTableIO;
class TTimer;

struct TKelpTableDef {
  std::string Name;
  int TableNo = 0;  // place in the file's table directory
};
using TKelpTableDefs = std::vector<TKelpTableDef>;

class TKelpDatabase : public TComponent, public TKelpDBFileIOHost {
 public:
  using TNotifyEvent = std::function<void(TKelpDatabase&)>;
  using TOnProgressEvent = std::function<void(TKelpDatabase&, int percent)>;

  // Joins the session that owns it, else the default session.
  explicit TKelpDatabase(TComponent* owner = nullptr);
  ~TKelpDatabase() override;

  // Properties.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value);
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& value);
  TKelpDBMediumType MediumType() const { return mediumType_; }
  void SetMediumType(TKelpDBMediumType value);
  bool Connected() const { return fileIO_ && fileIO_->IsOpen(); }
  void SetConnected(bool value);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& value);
  bool AutoFlush() const { return autoFlush_; }
  void SetAutoFlush(bool value);
  int AutoFlushInterval() const { return autoFlushInterval_; }
  void SetAutoFlushInterval(int value);

  TNotifyEvent BeforeConnect, BeforeDisconnect, AfterConnect, AfterDisconnect;
  TOnProgressEvent OnCompressProgress, OnUncompressProgress, OnEncryptProgress, OnDecryptProgress,
      OnOperationProgress;

  // Operations.
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  void SetPassword(const std::string& password);
  // Grants access or raises: the given password again, else the login
  // prompt (cancel: silent abort), else "Access denied".
  virtual void CheckCanAccess();
  bool TableExists(const std::string& tableName);
  // Rebuilds the file without its dead space (see CompactDatabase),
  // then reloads the table I/O objects and refreshes the open datasets.
  // Pending edits are posted first. Raises with the reason when refused or
  // failed; the file is then unchanged.
  bool Compact();
  void GetTableNames(std::vector<std::string>& list);
  bool CreateDatabase(const std::string& fileName, const TKelpDBCreateOptions& options);
  bool CreateTable(const std::string& tableName, const std::vector<TKelpFieldDesc>& fields);
  bool CreateIndex(const std::string& tableName, const std::string& indexName, TKDIndexOptions options,
                   const std::vector<std::string>& fieldNames);
  bool SetComments(const std::string& text);
  bool SetExtData(const void* buffer, std::size_t length);
  void FlushCache();
  bool GetEncrypted() const;
  bool GetCompressed() const;
  bool GetCRC32() const;
  TKelpTableIO* FindTableIO(const std::string& tableName) const;

  // Datasets open on the database, in the order they registered.
  virtual void RegisterClient(TComponent* client);
  virtual void UnRegisterClient(TComponent* client);
  virtual TKDBDataSet* GetDataSet(int index) const { return clients_.at(std::size_t(index)); }
  virtual int GetDataSetCount() const { return int(clients_.size()); }

  // After a form assigned the stored properties (SetLoading(true) first).
  virtual void Loaded();

  // State.
  bool Temporary() const { return temporary_; }
  int RefCount() const { return refCount_; }
  TKelpSession* Session() const { return session_; }
  TKelpDBFileIO* FileIO() const { return fileIO_.get(); }
  const TKelpTableDefs& TableDefs() const { return tableDefs_; }
  bool AccessGranted() const { return accessGranted_; }
  TTimer& FlushTimer() const { return *flushTimer_; }
  // True while connecting or disconnecting: the session does not free a
  // temporary database then, its datasets closing inside the change.
  bool Changing() const { return changing_ > 0; }
  // The file the database opens: FileName, else DatabaseName.
  std::string GetDBFileName() const { return fileName_.empty() ? databaseName_ : fileName_; }

  // Lock settings and progress for the file I/O.
  int LockRetryCount() const override;
  int LockWaitTime() const override;
  void OperationProgress(int percent) override { Fire(OnOperationProgress, percent); }
  void CompressProgress(int percent) override { Fire(OnCompressProgress, percent); }
  void UncompressProgress(int percent) override { Fire(OnUncompressProgress, percent); }
  void EncryptProgress(int percent) override { Fire(OnEncryptProgress, percent); }
  void DecryptProgress(int percent) override { Fire(OnDecryptProgress, percent); }

 protected:
  virtual void DoConnect();
  virtual void DoDisconnect();

 private:
  friend class TKelpSession;
  friend class TKDBDataSet;
  void Fire(const TOnProgressEvent& event, int percent) {
    if (event) event(*this, percent);
  }
  void Fire(const TNotifyEvent& event) {
    if (event) event(*this);
  }
  [[noreturn]] void Error(const std::string& message) const;
  void CheckInactive() const;
  void CheckActive() const;
  void CheckDatabaseName() const;
  void CheckSessionName(bool required);
  void CheckDuplicateName(const std::string& name);
  void OpenIfClosed();
  void CloseDataSets();
  void InitTableDefs();
  void InitTableIOs();
  void FreeTableIOs();
  void FlushTimerEvent();
  void NotifyClients(bool connected);
  // Joins session (leaving the old one); none leaves only.
  void BindSession(TKelpSession* session);

  std::string fileName_;
  std::string databaseName_;
  TKelpDBMediumType mediumType_ = mtDisk;
  bool exclusive_ = false;
  bool keepConnection_ = false;
  std::string sessionName_;
  bool autoFlush_ = false;
  int autoFlushInterval_ = 60000;

  std::unique_ptr<TKelpDBFileIO> fileIO_;
  std::vector<TKDBDataSet*> clients_;
  bool temporary_ = false;
  int refCount_ = 0;
  bool connectAfterLoading_ = false;
  TKelpSession* session_ = nullptr;
  bool accessGranted_ = false;
  std::string password_;
  bool passwordGiven_ = false;
  TKelpTableDefs tableDefs_;
  std::vector<std::unique_ptr<TKelpTableIO>> tableIOs_;
  std::unique_ptr<TTimer> flushTimer_;
  int changing_ = 0;
};

}  // namespace quillo
