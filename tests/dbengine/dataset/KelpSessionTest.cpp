// Databases and sessions: temporary databases shared per path, reference
// counts, passwords and the login prompt, the flush timer, table lists,
// session names and the messages of both components.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/dataset/KelpDBLogin.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "platform/ports/Timer.h"

namespace quillo::testing {
namespace {

// Installs a login prompt for one test and counts its calls.
class ScriptedLogin {
 public:
  // Installs a process-wide prompt. Each call takes the first remaining answer and returns true.
  // An empty list returns false, the Cancel case.
  explicit ScriptedLogin(std::vector<std::string> answers) : answers_(std::move(answers)) {
    SetKelpLoginPrompt([this](const std::string& fileName, std::string& password) {
      ++calls;
      lastFile = fileName;
      if (answers_.empty()) return false;  // Cancel
      password = answers_.front();
      answers_.erase(answers_.begin());
      return true;
    });
  }
  // Removes the prompt so later tests run without it.
  ~ScriptedLogin() { SetKelpLoginPrompt(nullptr); }
  int calls = 0;
  // The file name passed to the most recent prompt call.
  std::string lastFile;

 private:
  std::vector<std::string> answers_;
};

class KelpSessionTest : public ::testing::Test {
 protected:
  // People is table 0 and the order table "fhm" is table 1, as TableExistsWithoutOpening checks.
  void SetUp() override { file = CreateDatabaseWith(dir, {PeopleTable(), OrderTable()}); }
  static void AddPerson(TKelpTable& t, int id) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.Post();
  }

  TempFolder dir;
  std::string file;
};

TEST_F(KelpSessionTest, TablesOnOnePathShareOneTemporaryDatabase) {
  auto a = MakeTable(file, "People", "A");
  // The same file named another way.
  std::filesystem::path p(file);
  // A "." component and a different table name still resolve to the same temporary database as a.
  auto b = MakeTable((p.parent_path() / "." / p.filename()).string(), "fhm", "B");
  a->Open();
  b->Open();
  TKelpDatabase* db = a->Database();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(b->Database(), db);
  EXPECT_TRUE(db->Temporary());
  EXPECT_EQ(db->RefCount(), 2);
  EXPECT_EQ(db->GetDataSetCount(), 2);
  AddPerson(*a, 42);
  a->Close();
  // After a closes, the database lives on with reference count 1.
  EXPECT_EQ(DefaultSession().FindDatabase(file), db);
  EXPECT_EQ(db->RefCount(), 1);
  b->Close();
  EXPECT_EQ(DefaultSession().FindDatabase(file), nullptr);  // freed with the last close
  // This creates a new temporary database, and the record posted earlier is read back from the
  // file.
  a->Open();
  EXPECT_EQ(a->FieldByName("ID").AsInteger(), 42);
}

TEST_F(KelpSessionTest, NamesDifferingInCaseAreTwoFilesAndTwoDatabases) {
  std::string upper = CreateDatabaseWith(dir, {PeopleTable()}, "TEST.kdb");
  auto lower = MakeTable(file, "People", "Lower");
  auto other = MakeTable(upper, "People", "Upper");
  lower->Open();
  other->Open();
  EXPECT_NE(lower->Database(), other->Database());
  AddPerson(*lower, 1);
  // Refresh rereads the other file, which still has no records.
  other->Refresh();
  EXPECT_EQ(other->RecordCount(), 0);
}

TEST_F(KelpSessionTest, SetPasswordConnectsWithoutAReference) {
  auto t = MakeTable(file, "People");
  // Setting a password before Open connects a temporary database without adding a reference. Open
  // adds one, and the last Close frees it.
  t->SetPassword("anything");
  TKelpDatabase* db = DefaultSession().FindDatabase(file);
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(db->RefCount(), 0);
  t->Open();
  EXPECT_EQ(db->RefCount(), 1);
  t->Close();
  EXPECT_EQ(DefaultSession().FindDatabase(file), nullptr);
}

TEST_F(KelpSessionTest, KeepConnectionHoldsTheDatabaseAtReferenceCountZero) {
  TKelpDatabase db;
  db.SetName("KelpDatabase");
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  db.SetKeepConnection(true);
  auto t = MakeTable("QuilloDB", "People");
  t->Open();
  EXPECT_EQ(t->Database(), &db);
  EXPECT_EQ(db.RefCount(), 1);
  t->Close();
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(db.RefCount(), 0);
  // With no datasets, turning KeepConnection off disconnects at once.
  db.SetKeepConnection(false);
  EXPECT_FALSE(db.Connected());
}

TEST_F(KelpSessionTest, ClosingADatabaseClosesItsDatasets) {
  TKelpDatabase db;
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  auto t = MakeTable("QuilloDB", "People");
  t->Open();
  // Closing the database closes its datasets. Opening t again reconnects the database.
  db.Close();
  EXPECT_FALSE(t->Active());
  EXPECT_EQ(db.GetDataSetCount(), 0);
  t->Open();  // and it opens again
  EXPECT_TRUE(db.Connected());
}

TEST_F(KelpSessionTest, EncryptedFileAsksForThePasswordOnce) {
  std::string secret = CreateDatabaseWith(dir, {PeopleTable()}, "secret.kdb", "pa55");
  auto t = MakeTable(secret, "People");
  {
    ScriptedLogin login({});  // Cancel
    // A cancelled prompt throws EAbort and leaves no temporary database behind.
    EXPECT_THROW(t->Open(), EAbort);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.lastFile, secret);
  }
  EXPECT_EQ(DefaultSession().FindDatabase(secret), nullptr);
  {
    ScriptedLogin login({"wrong"});
    TKelpDatabase db;
    db.SetDatabaseName("Secret");
    db.SetFileName(secret);
    db.SetKeepConnection(true);
    auto s = MakeTable("Secret", "People");
    EXPECT_EQ(ErrorOf([&] { s->Open(); }), "Access denied");
    // The prompt runs only once, and the rejected password is tried again on the second Open.
    EXPECT_EQ(ErrorOf([&] { s->Open(); }), "Access denied");  // the wrong password is repeated
    EXPECT_EQ(login.calls, 1);
    db.Close();  // forgets it
    // Close cleared the stored password, so this one is used on the next Open without a prompt.
    db.SetPassword("pa55");
    s->Open();
    AddPerson(*s, 5);
    EXPECT_TRUE(db.GetEncrypted());
  }
  {
    // Two answers are needed because the temporary database forgets the password after the last
    // close, so the prompt runs again.
    ScriptedLogin login({"pa55", "pa55"});
    t->Open();
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
    t->Close();
    t->Open();  // after the last close the password is forgotten
    EXPECT_EQ(login.calls, 2);
  }
}

TEST_F(KelpSessionTest, TableExistsWithoutOpening) {
  TKelpDatabase db;
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  // On a closed database this returns false and does not connect.
  EXPECT_FALSE(db.TableExists("fhm"));  // closed
  EXPECT_FALSE(db.Connected());
  db.Open();
  // Names match case-insensitively. TableDefs keeps file order: People is 0 and fhm is 1.
  EXPECT_TRUE(db.TableExists("FHM"));
  EXPECT_FALSE(db.TableExists("fhd"));
  ASSERT_EQ(db.TableDefs().size(), 2u);
  EXPECT_EQ(db.TableDefs()[1].Name, "fhm");
  EXPECT_EQ(db.TableDefs()[1].TableNo, 1);
  EXPECT_NE(db.FindTableIO("FHM"), nullptr);
}

TEST_F(KelpSessionTest, CreateTableAddsItsTableIO) {
  TKelpDatabase db;
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  // CreateTable on a closed database connects it first.
  EXPECT_TRUE(db.CreateTable("fhd", {{"BH", ftString, 20, 0}}));
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(db.CreateIndex("fhd", "ByBH", 0, {"BH"}));
  EXPECT_TRUE(db.TableExists("fhd"));
  auto t = MakeTable("QuilloDB", "fhd");
  t->Open();
  EXPECT_EQ(t->IndexDefs().size(), 1u);
}

TEST_F(KelpSessionTest, FlushTimerRunsOnlyWithAutoFlush) {
  TKelpDatabase db;
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  db.SetKeepConnection(true);
  EXPECT_FALSE(db.FlushTimer().Enabled());
  auto t = MakeTable("QuilloDB", "People");
  t->Open();
  AddPerson(*t, 1);
  EXPECT_FALSE(db.FileIO()->IsFlushed());  // single writes are not flushed
  // A Tick while the timer is disabled flushes nothing.
  db.FlushTimer().Tick();
  EXPECT_FALSE(db.FileIO()->IsFlushed());  // not running
  // The interval is set before AutoFlush turns the timer on with it.
  db.SetAutoFlushInterval(30000);
  db.SetAutoFlush(true);
  EXPECT_TRUE(db.FlushTimer().Enabled());
  EXPECT_EQ(db.FlushTimer().Interval(), 30000);
  db.FlushTimer().Tick();
  EXPECT_TRUE(db.FileIO()->IsFlushed());
  db.SetAutoFlush(false);
  EXPECT_FALSE(db.FlushTimer().Enabled());
  // Emptying a table flushes by itself.
  AddPerson(*t, 2);
  t->EmptyTable();
  EXPECT_TRUE(db.FileIO()->IsFlushed());
}

TEST_F(KelpSessionTest, MemoryDatabaseTakesTheMediumOfItsTable) {
  TMemoryStream stream;
  std::string bytes = ReadFile(file);
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  std::string name = RegisterMemoryDBStream(&stream);
  auto t = MakeTable(name, "People");
  // The table's medium type is passed on to the temporary database it creates.
  t->SetMediumType(mtMemory);
  t->Open();
  EXPECT_EQ(t->Database()->MediumType(), mtMemory);
  AddPerson(*t, 3);
  t->Close();
  UnregisterMemoryDBStream(name);
  // The record went into the stream, which grew, while the file's bytes stayed the same.
  EXPECT_GT(stream.Size(), int64_t(bytes.size()));  // the record went into the stream
  EXPECT_EQ(ReadFile(file), bytes);                   // not into the file
}

TEST_F(KelpSessionTest, DatabasesOfADestroyedSessionFallBackToTheDefault) {
  auto s = std::make_unique<TKelpSession>();
  s->SetSessionName("Short");
  TKelpDatabase db(s.get());
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  db.Open();
  EXPECT_EQ(db.SessionName(), "Short");
  // Destroying the session disconnects its databases, clears their session name and moves them to
  // the default session.
  s.reset();
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(db.SessionName(), "");
  EXPECT_EQ(db.Session(), &DefaultSession());
}

TEST_F(KelpSessionTest, LockSettings) {
  TKelpSession s;
  s.SetSessionName("Locks");
  EXPECT_EQ(s.LockRetryCount(), 20);
  EXPECT_EQ(s.LockWaitTime(), 100);
  // Negative values are stored as 0. The database reads its retry count from its session.
  s.SetLockRetryCount(-5);
  s.SetLockWaitTime(-1);
  EXPECT_EQ(s.LockRetryCount(), 0);
  EXPECT_EQ(s.LockWaitTime(), 0);
  TKelpDatabase db(&s);
  EXPECT_EQ(db.Session(), &s);
  EXPECT_EQ(db.LockRetryCount(), 0);  // what the file lock reads
}

TEST_F(KelpSessionTest, DatabaseMessages) {
  TKelpDatabase db;
  db.SetName("DB");
  // Messages carry the component name as a "DB: " prefix.
  EXPECT_EQ(ErrorOf([&] { db.Open(); }), "DB: Database name missing");
  EXPECT_EQ(ErrorOf([&] { db.GetEncrypted(); }), "DB: Cannot perform this operation on a closed database");
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(dir / "missing.kdb");
  EXPECT_FALSE(ErrorOf([&] { db.Open(); }).empty());  // the file layer's message passes through
  // A failed Open leaves no file object behind.
  EXPECT_EQ(db.FileIO(), nullptr);
  db.SetFileName(file);
  db.Open();
  EXPECT_EQ(ErrorOf([&] { db.SetFileName("x"); }), "DB: Cannot perform this operation on an open database");
  EXPECT_EQ(ErrorOf([&] { db.SetExclusive(true); }), "DB: Cannot perform this operation on an open database");
  TKelpDatabase twin;
  // Database names are compared case-insensitively, so "quillodb" clashes with "QuilloDB".
  EXPECT_EQ(ErrorOf([&] { twin.SetDatabaseName("quillodb"); }), "Duplicate database name 'quillodb'");
  EXPECT_EQ(ErrorOf([&] { db.SetSessionName("nowhere"); }), "DB: Cannot perform this operation on an open database");
  db.Close();
  // An unknown session name is accepted while closed and fails only at Open.
  db.SetSessionName("nowhere");
  EXPECT_EQ(ErrorOf([&] { db.Open(); }), "Invalid session name nowhere");
}

TEST_F(KelpSessionTest, UnreferencedTemporaryDatabaseGivesWayToANamedOne) {
  auto t = MakeTable(file, "People");
  // An empty password still connects a temporary database at reference count 0.
  t->SetPassword("");  // a temporary database at reference count 0
  ASSERT_NE(DefaultSession().FindDatabase(file), nullptr);
  TKelpDatabase db;
  // A named database whose name is the file path takes the place of the unreferenced temporary
  // one.
  db.SetDatabaseName(file);
  EXPECT_EQ(DefaultSession().FindDatabase(file), &db);
}

TEST_F(KelpSessionTest, SessionMessagesAndLookups) {
  EXPECT_EQ(&DefaultSession(), Sessions().GetSession(""));
  EXPECT_EQ(DefaultSession().SessionName(), "Default");
  // Session lookup ignores case, and "" means the default session.
  EXPECT_EQ(Sessions().GetSession("default"), &DefaultSession());
  EXPECT_EQ(ErrorOf([] { Sessions().GetSession("Nope"); }), "Invalid session name Nope");

  TKelpSession s;
  s.SetName("S");
  EXPECT_EQ(ErrorOf([&] { s.SetActive(true); }), "S: Session name missing");
  // Duplicate session names are also compared case-insensitively.
  EXPECT_EQ(ErrorOf([&] { s.SetSessionName("DEFAULT"); }), "S: Duplicate session name 'DEFAULT'");
  s.SetSessionName("Second");
  s.SetActive(true);
  EXPECT_TRUE(DefaultSession().Active());
  EXPECT_EQ(ErrorOf([&] { s.SetSessionName("Third"); }), "S: Cannot perform this operation on an active session");

  // A table in the second session gets its own temporary database.
  auto t = MakeTable(file, "People");
  t->SetSessionName("Second");
  t->Open();
  EXPECT_EQ(t->Database()->Session(), &s);
  EXPECT_EQ(DefaultSession().FindDatabase(file), nullptr);
  // Deactivating the session frees its temporary databases, which closes their tables.
  s.SetActive(false);  // stopping frees its temporary databases, closing their tables
  EXPECT_FALSE(t->Active());
  EXPECT_EQ(s.DatabaseCount(), 0);
}

TEST_F(KelpSessionTest, AutomaticSessionNames) {
  TComponent form1, form2, form3;
  TKelpSession a(&form1);
  a.SetName("Session");
  auto t = std::make_unique<TKelpTable>(&form1);
  // The auto name is the component name, "_" and a number. Components with the same owner take the
  // same session name.
  a.SetAutoSessionName(true);
  EXPECT_EQ(a.SessionName(), "Session_1");
  EXPECT_EQ(t->SessionName(), "Session_1");  // members of the same owner follow
  EXPECT_EQ(ErrorOf([&] { a.SetSessionName("x"); }),
            "Session: Cannot modify SessionName while AutoSessionName is enabled");
  // A second session on the same owner is refused while auto naming is on.
  EXPECT_EQ(ErrorOf([&] { TKelpSession beside(&form1); }),
            "Cannot add a session to the form or data-module while session 'Session' has AutoSessionName enabled");
  TKelpDatabase db(&form1);
  EXPECT_EQ(db.Session(), &a);

  TKelpSession b(&form2);
  b.SetName("Other");
  b.SetAutoSessionName(true);
  // Number 1 is taken by a, so b gets 2. After a turns auto naming off, its number is free again,
  // and c gets 1.
  EXPECT_EQ(b.SessionName(), "Other_2");
  a.SetAutoSessionName(false);
  EXPECT_EQ(a.SessionName(), "Session_1");  // the name stays, the number is free
  TKelpSession c(&form3);
  c.SetName("Third");
  c.SetAutoSessionName(true);
  EXPECT_EQ(c.SessionName(), "Third_1");

  c.SetAutoSessionName(false);
  TKelpSession d(&form3);
  d.SetName("Fourth");
  // form3 now holds two sessions, c and d, so d cannot enable auto naming.
  EXPECT_EQ(ErrorOf([&] { d.SetAutoSessionName(true); }),
            "Fourth: Cannot enable AutoSessionName property with more than one session on a form or data-module");
}

}  // namespace
}  // namespace quillo::testing
