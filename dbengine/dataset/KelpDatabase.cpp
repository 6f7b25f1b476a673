/*
 * Runs a database's connection lifecycle. SetConnected fixes the order: BeforeConnect, then
 * DoConnect (open the file I/O, decide access, build the table list and one table I/O per table),
 * then tell the datasets, then AfterConnect. Disconnecting runs the mirror and closes datasets
 * before their table I/O objects and the file go. ChangeGuard keeps changing_ above zero during a
 * change, so open or close requests made from inside it return early. Name checks keep database
 * names unique within a session, and file operations connect on demand and pass CheckCanAccess
 * first.
 */
#include "dbengine/dataset/KelpDatabase.h"

#include <algorithm>

#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpDBLogin.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"
#include "platform/ports/Timer.h"

namespace quillo {

namespace {

// Counts a connection change in progress for as long as it runs.
class ChangeGuard {
 public:
  // The count goes up on construction and down on destruction, so it drops back even when a
  // connect or disconnect throws.
  explicit ChangeGuard(int& counter) : counter_(counter) { ++counter_; }
  ~ChangeGuard() { --counter_; }
  ChangeGuard(const ChangeGuard&) = delete;
  ChangeGuard& operator=(const ChangeGuard&) = delete;

 private:
  int& counter_;
};

}  // namespace

TKelpDatabase::TKelpDatabase(TComponent* owner) : TComponent(owner) {
  flushTimer_ = CreateTimer();
  flushTimer_->SetEnabled(false);
  flushTimer_->OnTimer = [this] { FlushTimerEvent(); };
  // An owning session is used directly. Otherwise the loop keeps the last session that has the
  // same owner and an automatic name.
  TKelpSession* session = dynamic_cast<TKelpSession*>(owner);
  if (!session && owner) {
    // A database placed beside a session with an automatic name joins it.
    for (int i = 0; i < Sessions().Count(); ++i) {
      TKelpSession* s = Sessions().Sessions(i);
      if (s->Owner() == owner && s->AutoSessionName()) session = s;
    }
  }
  if (!session) session = &DefaultSession();
  BindSession(session);
  sessionName_ = session->SessionName();
  // Entered in the session list's list of all databases, where owner lookups find it.
  Sessions().AddComponent(this);
}

TKelpDatabase::~TKelpDatabase() {
  // Marks the component as destroying first, so SetConnected skips the BeforeDisconnect and
  // AfterDisconnect events.
  SetDestroying();
  Sessions().RemoveComponent(this);
  try {
    SetConnected(false);
  } catch (...) {
    // the file is released whatever the events raise
  }
  // When SetConnected threw or returned early, the file I/O is still held and is released here.
  if (fileIO_) DoDisconnect();
  BindSession(nullptr);
}

void TKelpDatabase::Error(const std::string& message) const { DatabaseError(message, Name()); }

void TKelpDatabase::CheckInactive() const {
  if (Connected()) Error("Cannot perform this operation on an open database");
}

void TKelpDatabase::CheckActive() const {
  if (!Connected()) Error("Cannot perform this operation on a closed database");
}

// ---- properties ----

void TKelpDatabase::SetFileName(const std::string& value) {
  if (value == fileName_) return;
  // The value is compared before CheckInactive, so assigning the same name on an open database
  // does not raise.
  CheckInactive();
  fileName_ = value;
}

void TKelpDatabase::SetDatabaseName(const std::string& value) {
  if (value == databaseName_) return;
  CheckInactive();
  // Raises when another database in the session holds the name. An unused temporary database
  // holding it is freed instead.
  CheckDuplicateName(value);
  databaseName_ = value;
}

void TKelpDatabase::SetMediumType(TKelpDBMediumType value) {
  if (value == mediumType_) return;
  CheckInactive();
  mediumType_ = value;
  // Datasets already registered take the new medium type too.
  for (TKDBDataSet* client : clients_)
    if (auto* kde = dynamic_cast<TKDEDataSet*>(client)) kde->mediumType_ = value;
}

void TKelpDatabase::SetExclusive(bool value) {
  // There is no equality shortcut here: this raises on an open database even when the value is
  // unchanged.
  CheckInactive();
  exclusive_ = value;
}

void TKelpDatabase::SetKeepConnection(bool value) {
  if (value == keepConnection_) return;
  keepConnection_ = value;
  // Turning keepConnection off while no dataset holds a reference closes the database at once.
  if (!value && refCount_ == 0) Close();
}

void TKelpDatabase::SetSessionName(const std::string& value) {
  // While loading, the name is only stored; Loaded checks it later.
  if (IsLoading()) {
    sessionName_ = value;
    return;
  }
  CheckInactive();
  if (value == sessionName_) return;
  sessionName_ = value;
  // Uses FindSession, so an unknown name is kept here and only raises at connect time, when
  // GetSession is used.
  CheckSessionName(false);
}

void TKelpDatabase::SetAutoFlush(bool value) {
  if (value == autoFlush_) return;
  autoFlush_ = value;
  if (value) {
    // The interval is set before enabling, so the timer starts with the current
    // autoFlushInterval_.
    flushTimer_->SetInterval(autoFlushInterval_);
    flushTimer_->SetEnabled(true);
  } else {
    flushTimer_->SetEnabled(false);
  }
}

void TKelpDatabase::SetAutoFlushInterval(int value) {
  if (value == autoFlushInterval_) return;
  autoFlushInterval_ = value;
  // A stopped timer keeps its old interval; SetAutoFlush applies the current one when it starts
  // the timer.
  if (flushTimer_->Enabled()) flushTimer_->SetInterval(value);
}

void TKelpDatabase::FlushTimerEvent() {
  // Flushes only an open file that has unflushed changes.
  if (fileIO_ && fileIO_->IsOpen() && !fileIO_->IsFlushed()) FlushCache();
}

// ---- connecting ----

void TKelpDatabase::SetConnected(bool value) {
  // Connecting during load is deferred to Loaded; disconnecting during load goes ahead.
  if (IsLoading() && value) {
    connectAfterLoading_ = true;
    return;
  }
  // Datasets closing inside a change may ask for it again.
  if (value == Connected() || changing_ > 0) return;
  // From here on changing_ is above zero, so a dataset that calls Open or Close while being
  // notified returns at the check above.
  ChangeGuard guard(changing_);
  if (value) {
    Fire(BeforeConnect);
    DoConnect();
    NotifyClients(true);
    Fire(AfterConnect);
  } else {
    if (!(ComponentState() & csDestroying)) Fire(BeforeDisconnect);
    NotifyClients(false);
    DoDisconnect();
    if (!(ComponentState() & csDestroying)) Fire(AfterDisconnect);
  }
}

void TKelpDatabase::NotifyClients(bool connected) {
  // Iterates over a copy because a client may unregister clients during the callback; the find
  // skips clients that are no longer registered.
  std::vector<TKDBDataSet*> clients = clients_;
  for (TKDBDataSet* client : clients)
    if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
      client->DatabaseConnectChanged(connected);
}

void TKelpDatabase::CheckDatabaseName() const {
  // Only temporary databases may connect without a name.
  if (databaseName_.empty() && !temporary_) Error("Database name missing");
}

void TKelpDatabase::DoConnect() {
  CheckDatabaseName();
  // Required mode uses GetSession, which raises on an unknown session name, and it activates the
  // session.
  CheckSessionName(true);
  if (!fileIO_) fileIO_ = std::make_unique<TKelpDBFileIO>(this, mediumType_, exclusive_);
  {
    // If Open throws, the file I/O object is dropped, so Connected stays false.
    ScopeFailure drop([&] { fileIO_.reset(); });
    fileIO_->Open(GetDBFileName(), mediumType_, exclusive_);
  }
  // An unencrypted file grants access at once. An encrypted one needs a password given earlier
  // through SetPassword.
  accessGranted_ = !fileIO_->Options().Encrypt;
  if (!accessGranted_ && passwordGiven_) accessGranted_ = fileIO_->CheckPassword(password_);
  // Table defs come first because InitTableIOs builds one table I/O from each def.
  InitTableDefs();
  InitTableIOs();
}

void TKelpDatabase::DoDisconnect() {
  if (fileIO_) {
    // Datasets let go of the table I/O objects before these go.
    CloseDataSets();
    FreeTableIOs();
    fileIO_->Close();
    fileIO_.reset();
    refCount_ = 0;
    password_.clear();
    passwordGiven_ = false;
    tableDefs_.clear();
  }
  // Cleared even when no file I/O was held.
  accessGranted_ = false;
}

void TKelpDatabase::CloseDataSets() {
  // Each Disconnect is expected to unregister its client. The check below stops the loop from
  // spinning on a client that does not.
  while (!clients_.empty()) {
    TKDBDataSet* client = clients_.back();
    client->Disconnect();
    // A dataset that did not unregister while closing is dropped here.
    if (!clients_.empty() && clients_.back() == client) clients_.pop_back();
  }
}

void TKelpDatabase::InitTableDefs() {
  tableDefs_.clear();
  std::vector<std::string> names;
  fileIO_->GetTableNames(names);
  // TableNo is the table's index in the list the file returns.
  for (size_t i = 0; i < names.size(); ++i) tableDefs_.push_back({names[i], int(i)});
}

void TKelpDatabase::InitTableIOs() {
  // Any table I/O objects left from before are freed first.
  FreeTableIOs();
  for (const TKelpTableDef& def : tableDefs_) {
    auto io = std::make_unique<TKelpTableIO>(*fileIO_);
    io->SetTableName(def.Name);
    tableIOs_.push_back(std::move(io));
  }
}

void TKelpDatabase::FreeTableIOs() { tableIOs_.clear(); }

TKelpTableIO* TKelpDatabase::FindTableIO(const std::string& tableName) const {
  for (const auto& io : tableIOs_)
    if (SameText(io->TableName(), tableName)) return io.get();
  return nullptr;
}

// ---- access ----

void TKelpDatabase::SetPassword(const std::string& password) {
  password_ = password;
  passwordGiven_ = true;
  // On a closed database the password is only stored, and DoConnect checks it at the next connect.
  if (Connected()) accessGranted_ = fileIO_->CheckPassword(password);
}

void TKelpDatabase::CheckCanAccess() {
  if (accessGranted_) return;
  if (passwordGiven_) {
    // A stored password is checked again against the file, so a wrong one ends in Access denied
    // without prompting.
    SetPassword(password_);
  } else {
    std::string typed;
    const TKelpLoginPrompt& prompt = KelpLoginPrompt();
    // A missing prompt counts as a cancel, as does a prompt that returns false; both abort.
    if (!prompt || !prompt(GetDBFileName(), typed)) Abort();
    SetPassword(typed);
  }
  // Raised without the component name, unlike Error.
  if (!accessGranted_) DatabaseError("Access denied");
}

// ---- sessions and names ----

void TKelpDatabase::BindSession(TKelpSession* session) {
  // Binding to the current session again does nothing.
  if (session == session_) return;
  if (session_) session_->RemoveDatabase(this);
  session_ = session;
  if (session_) session_->AddDatabase(this);
}

void TKelpDatabase::CheckSessionName(bool required) {
  TKelpSession* session =
      required ? Sessions().GetSession(sessionName_) : Sessions().FindSession(sessionName_);
  if (session && session != session_) {
    BindSession(session);
    // On a name clash in the new session the database name is cleared and the error passes on,
    // while the binding to the new session stays.
    ScopeFailure forgetName([&] { databaseName_.clear(); });
    CheckDuplicateName(databaseName_);
  }
  if (required && session_) session_->SetActive(true);
}

void TKelpDatabase::CheckDuplicateName(const std::string& name) {
  if (name.empty() || !session_) return;
  TKelpDatabase* other = session_->FindDatabase(name);
  if (!other || other == this) return;
  // An unused temporary database holding the name is freed, which makes the name available.
  if (other->Temporary() && other->RefCount() == 0) {
    session_->FreeTemporary(other);
    return;
  }
  DatabaseError("Duplicate database name '" + name + "'");
}

void TKelpDatabase::Loaded() {
  SetLoading(false);
  // Performs the connect that SetConnected deferred while loading; otherwise only the session name
  // is checked.
  if (connectAfterLoading_) {
    connectAfterLoading_ = false;
    SetConnected(true);
  } else {
    CheckSessionName(false);
  }
}

int TKelpDatabase::LockRetryCount() const {
  // Without a session, the default lock settings apply.
  return session_ ? session_->LockRetryCount() : kDefaultLockRetryCount;
}
int TKelpDatabase::LockWaitTime() const { return session_ ? session_->LockWaitTime() : kDefaultLockWaitTime; }

// ---- clients ----

void TKelpDatabase::RegisterClient(TComponent* client) {
  auto* ds = dynamic_cast<TKDBDataSet*>(client);
  // Components that are not KDB datasets, and repeated registrations, are ignored.
  if (ds && std::find(clients_.begin(), clients_.end(), ds) == clients_.end()) clients_.push_back(ds);
}

void TKelpDatabase::UnRegisterClient(TComponent* client) {
  auto* ds = dynamic_cast<TKDBDataSet*>(client);
  auto it = std::find(clients_.begin(), clients_.end(), ds);
  // Removes the one entry; unknown clients are ignored.
  if (it != clients_.end()) clients_.erase(it);
}

// ---- file operations ----

void TKelpDatabase::OpenIfClosed() {
  if (!Connected()) Open();
}

bool TKelpDatabase::TableExists(const std::string& tableName) {
  std::vector<std::string> names;
  try {
    GetTableNames(names);
  } catch (const EDatabaseError&) {
    // Only database errors count as "absent"; other exceptions pass on. A closed database yields
    // no names, and so returns false.
    return false;
  }
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, tableName); });
}

void TKelpDatabase::GetTableNames(std::vector<std::string>& list) {
  // A closed database leaves the list as it was.
  if (Connected()) fileIO_->GetTableNames(list);
}

bool TKelpDatabase::CreateDatabase(const std::string& fileName, const TKelpDBCreateOptions& options) {
  // Uses a separate file I/O object, not the connection's, so creating a file does not depend on
  // the connection.
  TKelpDBFileIO creator(this);
  return creator.CreateDatabase(fileName, options);
}

bool TKelpDatabase::CreateTable(const std::string& tableName, const std::vector<TKelpFieldDesc>& fields) {
  OpenIfClosed();
  CheckCanAccess();
  bool ok = fileIO_->CreateTable(tableName, fields);
  if (ok) {
    // The table defs are rebuilt from the file, but only the new table gets a new table I/O; the
    // existing ones are kept.
    InitTableDefs();
    auto io = std::make_unique<TKelpTableIO>(*fileIO_);
    io->SetTableName(tableName);
    tableIOs_.push_back(std::move(io));
  }
  return ok;
}

bool TKelpDatabase::CreateIndex(const std::string& tableName, const std::string& indexName,
                                TKDIndexOptions options, const std::vector<std::string>& fieldNames) {
  OpenIfClosed();
  CheckCanAccess();
  return fileIO_->CreateIndex(tableName, indexName, options, fieldNames);
}

bool TKelpDatabase::SetComments(const std::string& text) {
  OpenIfClosed();
  CheckCanAccess();
  // The stored password goes along with the comments.
  return fileIO_->SetComments(text, password_);
}

bool TKelpDatabase::SetExtData(const void* buffer, std::size_t length) {
  OpenIfClosed();
  CheckCanAccess();
  return fileIO_->SetExtData(buffer, length);
}

void TKelpDatabase::FlushCache() {
  if (fileIO_) fileIO_->Flush();
}

bool TKelpDatabase::GetEncrypted() const {
  // Raises on a closed database before the options are read.
  CheckActive();
  return fileIO_->Options().Encrypt != 0;
}

bool TKelpDatabase::GetCompressed() const {
  CheckActive();
  return fileIO_->Options().CompressBlob != 0;
}

bool TKelpDatabase::GetCRC32() const {
  CheckActive();
  return fileIO_->Options().CRC32 != 0;
}

}  // namespace quillo
