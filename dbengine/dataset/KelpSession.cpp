/*
 * Runs sessions and the process-wide session list. A session owns the temporary databases it
 * creates in OpenDatabase and keeps plain pointers to every database bound to it. CloseDatabase
 * counts references down, and when none remain it closes or frees the database unless that
 * database keeps its connection. The session list holds every session, creates the Default session
 * lazily as the first one added, hands out auto-name numbers, and tracks all databases and
 * datasets, so an auto-named session can pass its name to components with the same owner.
 */
#include "dbengine/dataset/KelpSession.h"

#include <algorithm>
#include <filesystem>

#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// The name is made absolute, then weakly canonical, so the existing part of the path is resolved
// on disk. Any error falls back to purely lexical normalisation of the name as given.
std::string CanonicalPath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
  if (ec) return std::filesystem::path(name).lexically_normal().string();
  return p.lexically_normal().string();
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

bool SameDatabaseName(const std::string& a, const std::string& b) {
  // Names with a slash compare as paths, other names case-insensitively. For example, "data.kdb"
  // matches "DATA.KDB", but "./data.kdb" never matches "data.kdb", because only one of them holds
  // a slash.
  bool pathA = a.find('/') != std::string::npos, pathB = b.find('/') != std::string::npos;
  if (pathA || pathB) return pathA && pathB && (a == b || CanonicalPath(a) == CanonicalPath(b));
  return SameText(a, b);
}

// ---- session ----

TKelpSession::TKelpSession(TComponent* owner) : TComponent(owner) {
  // Ensures the default session exists and is listed before this one, unless this session is the
  // default being created.
  if (!Sessions().CreatingDefault()) Sessions().DefaultSession();
  // Raises when another session with the same owner has AutoSessionName on.
  ValidateAutoSession(owner, false);
  Sessions().AddSession(this);
}

TKelpSession::~TKelpSession() {
  SetDestroying();
  try {
    SetActive(false);
  } catch (...) {
    // a database that fails to close still leaves the session
  }
  // Databases of other owners fall back to the default session.
  while (!databases_.empty()) {
    // BindSession takes db out of databases_, and that is what ends the loop.
    TKelpDatabase* db = databases_.back();
    try {
      db->Close();
    } catch (...) {
    }
    db->sessionName_.clear();
    if (this != &DefaultSession()) db->BindSession(&DefaultSession());
    else db->BindSession(nullptr);
  }
  // Frees the auto-name number for reuse by later sessions.
  if (autoNumber_ >= 0) Sessions().ReleaseAutoNumber(autoNumber_);
  Sessions().RemoveSession(this);
}

void TKelpSession::Error(const std::string& message) const { DatabaseError(message, Name()); }

void TKelpSession::CheckInactive() const {
  if (active_) Error("Cannot perform this operation on an active session");
}

void TKelpSession::SetActive(bool value) {
  if (IsLoading()) {
    streamedActive_ = value;
    return;
  }
  if (value != active_) StartSession(value);
}

void TKelpSession::StartSession(bool value) {
  // The session list's critical section is held for the whole start or stop.
  std::lock_guard guard(Sessions().CriticalSection());
  if (value) {
    // OnStartup runs before the name check, so it can still set a name.
    if (OnStartup) OnStartup(*this);
    if (sessionName_.empty()) Error("Session name missing");
    // Starting any other session starts the default session first.
    if (this != &DefaultSession()) DefaultSession().SetActive(true);
  } else {
    // Walks backward because FreeTemporary or Close may take databases out of databases_. The
    // bounds check skips indices that fell off the end.
    for (size_t i = databases_.size(); i-- > 0;) {
      if (i >= databases_.size()) continue;
      TKelpDatabase* db = databases_[i];
      if (db->Temporary()) FreeTemporary(db);
      else db->Close();
    }
  }
  active_ = value;
}

void TKelpSession::SetSessionName(const std::string& value) {
  // settingAutoName_ lets MakeAutoSessionName past this check.
  if (autoSessionName_ && !settingAutoName_) Error("Cannot modify SessionName while AutoSessionName is enabled");
  CheckInactive();
  if (!value.empty()) {
    TKelpSession* other = Sessions().FindSession(value);
    // Empty names skip the duplicate check.
    if (other && other != this) Error("Duplicate session name '" + value + "'");
  }
  sessionName_ = value;
}

void TKelpSession::SetSessionNameDirect(const std::string& value) { sessionName_ = value; }

void TKelpSession::SetAutoSessionName(bool value) {
  if (value == autoSessionName_) return;
  if (value) {
    CheckInactive();
    ValidateAutoSession(Owner(), true);
    {
      std::lock_guard guard(Sessions().CriticalSection());
      // The number is reserved under the lock, so two sessions cannot take the same one.
      autoNumber_ = Sessions().TakeAutoNumber();
    }
    autoSessionName_ = true;
    // If naming throws, for example on a duplicate name, the flag and the number are undone.
    ScopeFailure undo([&] {
      autoSessionName_ = false;
      Sessions().ReleaseAutoNumber(autoNumber_);
      autoNumber_ = -1;
    });
    MakeAutoSessionName();
  } else {
    if (autoNumber_ >= 0) {
      std::lock_guard guard(Sessions().CriticalSection());
      Sessions().ReleaseAutoNumber(autoNumber_);
      autoNumber_ = -1;
    }
    autoSessionName_ = false;
  }
}

void TKelpSession::SetName(std::string name) {
  TComponent::SetName(std::move(name));
  // Renaming the component regenerates the automatic session name.
  if (autoSessionName_ && autoNumber_ >= 0) MakeAutoSessionName();
}

void TKelpSession::ValidateAutoSession(TComponent* owner, bool enabling) const {
  if (!owner) return;
  for (int i = 0; i < Sessions().Count(); ++i) {
    TKelpSession* s = Sessions().Sessions(i);
    if (s == this || s->Owner() != owner) continue;
    // Enabling raises on any sibling session. At construction only a sibling with AutoSessionName
    // on raises.
    if (enabling)
      Error("Cannot enable AutoSessionName property with more than one session on a form or data-module");
    if (s->AutoSessionName())
      DatabaseError("Cannot add a session to the form or data-module while session '" + s->Name() +
                    "' has AutoSessionName enabled");
  }
}

void TKelpSession::MakeAutoSessionName() {
  {
    settingAutoName_ = true;
    ScopeExit done([&] { settingAutoName_ = false; });
    // For example, Name "Session1" with autoNumber_ 0 gives the session name "Session1_1".
    SetSessionName(Name() + "_" + std::to_string(autoNumber_ + 1));
  }
  UpdateSessionName();
}

void TKelpSession::UpdateSessionName() {
  if (!Owner()) return;
  // The name goes to every dataset and database with the same owner whose session name differs.
  for (TKDBDataSet* ds : Sessions().DataSetsOwnedBy(Owner()))
    if (!SameText(ds->SessionName(), sessionName_)) ds->SetSessionName(sessionName_);
  for (TKelpDatabase* db : Sessions().DatabasesOwnedBy(Owner()))
    if (!SameText(db->SessionName(), sessionName_)) db->SetSessionName(sessionName_);
}

void TKelpSession::Loaded() {
  SetLoading(false);
  if (autoSessionName_) UpdateSessionName();
  // An Active value streamed in during loading is applied only now.
  if (streamedActive_) SetActive(true);
}

// ---- databases ----

void TKelpSession::AddDatabase(TKelpDatabase* database) {
  if (std::find(databases_.begin(), databases_.end(), database) == databases_.end())
    databases_.push_back(database);
}

void TKelpSession::RemoveDatabase(TKelpDatabase* database) { EraseOne(databases_, database); }

// The database leaves the list before it is destroyed, so a FreeTemporary call made during its
// destruction finds nothing to free again.
void TKelpSession::FreeTemporary(TKelpDatabase* database) {
  for (auto it = temporaries_.begin(); it != temporaries_.end(); ++it) {
    if (it->get() != database) continue;
    std::unique_ptr<TKelpDatabase> owned = std::move(*it);
    temporaries_.erase(it);
    owned.reset();
    return;
  }
}

TKelpDatabase* TKelpSession::FindDatabase(const std::string& databaseName) const {
  for (TKelpDatabase* db : databases_)
    if ((!db->DatabaseName().empty() || db->Temporary()) && SameDatabaseName(db->DatabaseName(), databaseName))
      return db;
  return nullptr;
}

void TKelpSession::LockSession() {
  // Only the outermost call takes the critical section; nested calls just count. If SetActive
  // throws, the lock is released and the count stays at zero.
  if (lockCount_ == 0) {
    Sessions().CriticalSection().lock();
    ScopeFailure unlock([] { Sessions().CriticalSection().unlock(); });
    if (!active_) SetActive(true);
  }
  ++lockCount_;
}

void TKelpSession::UnlockSession() {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0) Sessions().CriticalSection().unlock();
}

TKelpDatabase* TKelpSession::OpenDatabase(const std::string& databaseName, TComponent* /*owner*/,
                                          TKDBDataSet* dataSet, bool addRef) {
  LockSession();
  ScopeExit unlock([&] { UnlockSession(); });
  // A temporary database that fails to open goes again (before the unlock).
  std::unique_ptr<TKelpDatabase> created;
  TKelpDatabase* db = FindDatabase(databaseName);
  if (!db) {
    // Created with this session as owner; its constructor casts the owner to a session and binds
    // to it.
    created = std::make_unique<TKelpDatabase>(this);
    if (auto* kde = dynamic_cast<TKDEDataSet*>(dataSet)) created->SetMediumType(kde->MediumType());
    created->temporary_ = true;
    created->SetDatabaseName(databaseName);
    created->SetKeepConnection(keepConnections_);
    db = created.get();
  }
  db->Open();
  // The reference is counted only after Open succeeds.
  if (addRef) ++db->refCount_;
  // Ownership passes to temporaries_ only once the open has succeeded.
  if (created) temporaries_.push_back(std::move(created));
  return db;
}

void TKelpSession::CloseDatabase(TKelpDatabase* database) {
  if (!database) return;
  if (database->refCount_ > 0) --database->refCount_;
  // For example, refCount 2 drops to 1 and returns, while 1 drops to 0 and goes on unless
  // KeepConnection is set.
  if (database->refCount_ != 0 || database->KeepConnection()) return;
  // A temporary database is freed only when it is not being destroyed and not in the middle of its
  // own connect or disconnect.
  if (!database->Temporary()) database->Close();
  else if (!(database->ComponentState() & csDestroying) && !database->Changing()) FreeTemporary(database);
}

// ---- session list ----

TKelpSessionList& TKelpSessionList::Instance() {
  // Never freed: sessions and components may outlive static destruction order.
  static TKelpSessionList* list = new TKelpSessionList();
  return *list;
}

TKelpSession* TKelpSessionList::DefaultSession() {
  if (!default_) {
    creatingDefault_ = true;
    // No default exists yet, so AddSession stores this one as default_. creatingDefault_ stops its
    // constructor from calling back into DefaultSession.
    auto* s = new TKelpSession(nullptr);  // AddSession makes it the default
    creatingDefault_ = false;
    // Set after construction; SetSessionNameDirect skips the checks in SetSessionName.
    s->TComponent::SetName("Default");
    s->SetSessionNameDirect("Default");
  }
  return default_;
}

void TKelpSessionList::AddSession(TKelpSession* session) {
  std::lock_guard guard(listLock_);
  if (!default_) default_ = session;
  sessions_.push_back(session);
}

void TKelpSessionList::RemoveSession(TKelpSession* session) {
  std::lock_guard guard(listLock_);
  EraseOne(sessions_, session);
  if (default_ == session) default_ = nullptr;
}

int TKelpSessionList::Count() {
  std::lock_guard guard(listLock_);
  return int(sessions_.size());
}

TKelpSession* TKelpSessionList::Sessions(int index) {
  std::lock_guard guard(listLock_);
  return sessions_.at(std::size_t(index));
}

TKelpSession* TKelpSessionList::FindSession(const std::string& name) {
  // An empty name means the default session.
  if (name.empty()) return DefaultSession();
  // Makes sure the default exists before searching, so "Default" can be found.
  DefaultSession();
  std::lock_guard guard(listLock_);
  for (TKelpSession* s : sessions_)
    if (SameText(s->SessionName(), name)) return s;
  return nullptr;
}

TKelpSession* TKelpSessionList::GetSession(const std::string& name) {
  TKelpSession* s = FindSession(name);
  if (!s) DatabaseError("Invalid session name " + name);
  return s;
}

int TKelpSessionList::TakeAutoNumber() {
  // Reuses the lowest free number. For example, with 0 and 1 taken and 0 released, the next call
  // returns 0.
  for (size_t i = 0; i < autoNumbers_.size(); ++i)
    if (!autoNumbers_[i]) {
      autoNumbers_[i] = true;
      return int(i);
    }
  autoNumbers_.push_back(true);
  return int(autoNumbers_.size()) - 1;
}

void TKelpSessionList::ReleaseAutoNumber(int number) {
  // Numbers out of range, including -1, are ignored.
  if (number >= 0 && size_t(number) < autoNumbers_.size()) autoNumbers_[size_t(number)] = false;
}

// Entries are appended without a duplicate check, and Remove erases one matching entry.
void TKelpSessionList::AddComponent(TKelpDatabase* database) { allDatabases_.push_back(database); }
void TKelpSessionList::RemoveComponent(TKelpDatabase* database) { EraseOne(allDatabases_, database); }
void TKelpSessionList::AddComponent(TKDBDataSet* dataSet) { allDataSets_.push_back(dataSet); }
void TKelpSessionList::RemoveComponent(TKDBDataSet* dataSet) { EraseOne(allDataSets_, dataSet); }

std::vector<TKelpDatabase*> TKelpSessionList::DatabasesOwnedBy(TComponent* owner) {
  std::vector<TKelpDatabase*> out;
  for (TKelpDatabase* db : allDatabases_)
    if (db->Owner() == owner) out.push_back(db);
  return out;
}

std::vector<TKDBDataSet*> TKelpSessionList::DataSetsOwnedBy(TComponent* owner) {
  std::vector<TKDBDataSet*> out;
  for (TKDBDataSet* ds : allDataSets_)
    if (ds->Owner() == owner) out.push_back(ds);
  return out;
}

TKelpSession& DefaultSession() { return *TKelpSessionList::Instance().DefaultSession(); }

}  // namespace quillo
