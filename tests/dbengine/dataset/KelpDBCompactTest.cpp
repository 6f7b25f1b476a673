// Compaction: a smaller file with the same content, a refusal while other
// connections hold the file, and an untouched original when it fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/KelpTableIO.h"

namespace quillo::testing {
namespace {

// One parameter set for the suite. Name becomes the test-name suffix. Compress and encrypt choose
// the file options. Cipher and password go to CreateDatabase, and the same password is reused for
// every CheckPassword, SetPassword and comment call. The "plain" flavour still carries a cipher
// name, but it is compared only when encrypt is set.
struct Flavour {
  const char* name;
  bool compress;
  bool encrypt;
  const char* cipher;
  const char* password;
};

// Whether, within a few seconds, no descriptor of this process is left open
// on a deleted file of folder.
bool NoDeletedFileStaysOpen(const std::filesystem::path& folder) {
  // The trailing slash keeps a sibling such as "dir2" from matching. canonical resolves symlinks,
  // so the prefix compares with the resolved paths that /proc/self/fd links show.
  const std::string prefix = std::filesystem::canonical(folder).string() + "/";
  // This polls up to 500 times with 10 ms sleeps, about five seconds. The replaced file is closed
  // on another thread, so it may still be open right after Compact returns.
  for (int tries = 0; tries < 500; ++tries) {
    bool found = false;
    // Each entry is a symlink to what that descriptor refers to. Linux appends " (deleted)" to the
    // target of an unlinked file.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      // The error_code form avoids a throw when a descriptor closes between listing and reading
      // its link.
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      found = found || (!ec && target.starts_with(prefix) && target.ends_with(" (deleted)"));
    }
    if (!found) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The fixture runs once per Flavour. SetUp builds a file with dead space in it. db stays connected
// for the whole test, and Table opens datasets through it by the alias "QuilloDB".
class KelpDBCompactTest : public ::testing::TestWithParam<Flavour> {
 protected:
  void SetUp() override {
    const Flavour& f = GetParam();
    file = dir / "orders.kdb";
    // This object only creates the file with the flavour's options and CRC32 on. The schema is
    // written through a second object that opens the finished file.
    TKelpDBFileIO creator;
    ASSERT_TRUE(creator.CreateDatabase(file, {.CompressBlob = f.compress,
                                              .CompressLevel = 6,
                                              .Encrypt = f.encrypt,
                                              .EncryptAlgoName = f.cipher,
                                              .Password = f.password,
                                              .CRC32 = true}));
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    ASSERT_TRUE(io.CheckPassword(f.password));
    // The memo and blob fields give the compaction blob space to move and reclaim.
    ASSERT_TRUE(io.CreateTable("fhm", {{"ID", ftAutoInc, 0, 0},
                                       {"BH", ftString, 20, 0},
                                       {"MEMO", ftMemo, 0, 0},
                                       {"PIC", ftBlob, 0, 0}}));
    // The index is unique and case-insensitive on BH, so each order needs a distinct BH.
    ASSERT_TRUE(io.CreateIndex("fhm", "BH_Index", tiUnique | tiCaseInsensitive, {"BH"}));
    // An index led by the AutoInc field besides the one the table came with.
    ASSERT_TRUE(io.CreateIndex("fhm", "ID_Desc", tiDescending, {"ID", "BH"}));
    ASSERT_TRUE(io.CreateTable("fhd", {{"ID", ftAutoInc, 0, 0},
                                       {"BH", ftString, 20, 0},
                                       {"XH", ftInteger, 0, 0},
                                       {"JE", ftFloat, 0, 0}}));
    ASSERT_TRUE(io.CreateIndex("fhd", "BH_Index", 0, {"BH", "XH"}));
    // People is never filled, so the snapshot also checks that an empty table survives compaction.
    ASSERT_TRUE(io.CreateTable("People", {{"NAME", ftString, 10, 0}}));
    ASSERT_TRUE(io.SetComments("订单库 comments", f.password));
    ASSERT_TRUE(io.SetExtData("extra\0data", 10));
    // The raw file object is closed before the TKelpDatabase connects.
    io.Close();

    OpenDatabase(db);
    auto orders = Table("fhm");
    auto lines = Table("fhd");
    // This creates orders BH1001..BH1060 with 3 lines each, 180 line records in all. The blob of
    // order i holds 300+i bytes of char(i), so every blob differs in size and content.
    for (int i = 1; i <= 60; ++i) {
      const std::string bh = "BH" + std::to_string(1000 + i);
      orders->Append();
      orders->FieldByName("BH").SetAsString(bh);
      orders->FieldByName("MEMO").SetAsString("收件人 " + std::to_string(i) + std::string(200, 'm'));
      Blob(*orders, "PIC").SetAsBytes(std::string(300 + i, char(i)));
      orders->Post();
      for (int x = 1; x <= 3; ++x) {
        lines->Append();
        lines->FieldByName("BH").SetAsString(bh);
        lines->FieldByName("XH").SetAsInteger(x);
        // For example, i=10 and x=2 give JE 14.5.
        lines->FieldByName("JE").SetAsFloat(i * 1.25 + x);
        lines->Post();
      }
    }
    // Dead space: deleted orders and lines, replaced blobs.
    for (int i = 3; i <= 60; i += 3) {
      ASSERT_TRUE(orders->Locate("BH", Variant("BH" + std::to_string(1000 + i)), 0));
      orders->Delete();
      while (lines->Locate("BH", Variant("BH" + std::to_string(1000 + i)), 0)) lines->Delete();
    }
    // Orders 15, 30, 45 and 60 were already deleted, so Locate fails and they are skipped. The
    // other 8 get a 500-byte blob and a short memo, which turns their old blob space into dead
    // space.
    for (int i = 5; i <= 60; i += 5) {
      if (!orders->Locate("BH", Variant("BH" + std::to_string(1000 + i)), 0)) continue;
      orders->Edit();
      Blob(*orders, "PIC").SetAsBytes(std::string(500, 'r'));
      orders->FieldByName("MEMO").SetAsString("replaced");
      orders->Post();
    }
  }

  // Connects d under the alias that Table and MakeTable refer to. The password is set after Open.
  void OpenDatabase(TKelpDatabase& d) {
    d.SetDatabaseName("QuilloDB");
    d.SetFileName(file);
    d.SetKeepConnection(true);
    d.Open();
    d.SetPassword(GetParam().password);
  }

  // An empty index name opens the table in natural order. Each call makes a new dataset object.
  std::unique_ptr<TKelpTable> Table(const std::string& name, const std::string& index = "") {
    auto t = MakeTable("QuilloDB", name, name);
    t->SetIndexName(index);
    t->Open();
    return t;
  }

  // A reference dynamic_cast throws std::bad_cast if the field is not a blob field.
  static TBlobField& Blob(TKelpTable& t, const char* name) { return dynamic_cast<TBlobField&>(t.FieldByName(name)); }

  // Every table shown under every index: the field values of each row in order.
  std::map<std::string, std::vector<std::string>> Snapshot() {
    // Keys look like "fhm BH_Index:BH:<options>", or "fhm " for natural order. Including the
    // fields and options means compaction must also keep each index definition.
    std::map<std::string, std::vector<std::string>> out;
    for (const char* name : {"fhm", "fhd", "People"}) {
      auto t = Table(name);
      std::vector<std::string> indexes = {""};
      for (const auto& def : t->IndexDefs()) indexes.push_back(def.Name + ":" + def.Fields + ":" + std::to_string(def.Options));
      for (const std::string& index : indexes) {
        // Takes the name before the first colon. For "", find gives npos and substr returns "",
        // which is natural order.
        t->SetIndexName(index.substr(0, index.find(':')));
        auto& rows = out[std::string(name) + " " + index];
        for (t->First(); !t->Eof(); t->Next()) {
          std::string row;
          for (const auto& f : t->Fields()) {
            auto* blob = dynamic_cast<TBlobField*>(f.get());
            // Blob fields are read with AsBytes, so binary content is compared byte for byte.
            // Every field value ends with "|".
            row += (blob ? blob->AsBytes() : f->AsString()) + "|";
          }
          rows.push_back(row);
        }
      }
    }
    return out;
  }

  TempFolder dir;
  std::string file;
  // The connection shared by SetUp, Snapshot and the tests. KeepConnection holds it open while no
  // dataset is.
  TKelpDatabase db;
};

TEST_P(KelpDBCompactTest, CompactionKeepsEveryLiveRecordAndBlobInASmallerFile) {
  const auto before = Snapshot();
  const auto sizeBefore = std::filesystem::file_size(file);
  std::vector<int> progress;
  // Every reported percent is recorded. The test needs at least one report and a last value of
  // 100.
  db.OnOperationProgress = [&](TKelpDatabase&, int percent) { progress.push_back(percent); };
  // Order 10 is live (10 is not a multiple of 3), so its line with XH 2 can be found before and
  // after compaction.
  auto shown = Table("fhd", "BH_Index");  // open across the compaction
  ASSERT_TRUE(shown->Locate("BH;XH", VarArrayOf({Variant("BH1010"), Variant(2)}), 0));

  // Compaction proceeds here although this connection has datasets open. The next test shows that
  // only other connections make it refuse.
  ASSERT_TRUE(db.Compact());

  // The file must be strictly smaller, since 20 orders, 60 lines and 8 replaced blobs were dead
  // space.
  EXPECT_LT(std::filesystem::file_size(file), sizeBefore);
  // The snapshot reopens every table. Equal maps mean the same rows in every index order, with
  // every field value.
  EXPECT_EQ(Snapshot(), before);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  // The replaced file is let go (closed on a thread of its own, which frees
  // its blocks): nothing keeps it open.
  EXPECT_TRUE(NoDeletedFileStaysOpen(dir / ""));
  // No temporary file left; the journal beside the file lives while connected.
  for (const auto& e : std::filesystem::directory_iterator(dir / ""))
    EXPECT_TRUE(e.path().filename() == "orders.kdb" || e.path().filename() == "orders.kdb-journal")
        << e.path().filename();

  // The open dataset was refreshed onto the new file and writes to the right record.
  EXPECT_EQ(shown->RecordCount(), 40 * 3);
  // The same open dataset must find the record again after compaction. The edit and the append
  // show that its writes reach the new file.
  ASSERT_TRUE(shown->Locate("BH;XH", VarArrayOf({Variant("BH1010"), Variant(2)}), 0));
  shown->Edit();
  shown->FieldByName("JE").SetAsFloat(99.5);
  shown->Post();
  shown->Append();
  shown->FieldByName("BH").SetAsString("BH2000");
  shown->Post();
  shown->Close();

  // Read through a fresh connection: options, comments, extra data, records.
  db.Close();
  // The raw file object reads the header options directly, without the dataset layer.
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  EXPECT_EQ(io.Options().Encrypt != 0, GetParam().encrypt);
  EXPECT_EQ(io.Options().CompressBlob != 0, GetParam().compress);
  EXPECT_EQ(io.Options().EncryptMode, 0);
  EXPECT_EQ(io.Options().CRC32, 1);
  if (GetParam().encrypt) {
    EXPECT_EQ(io.Options().EncryptAlgoName, GetParam().cipher);
    EXPECT_FALSE(io.CheckPassword("wrong"));
  }
  ASSERT_TRUE(io.CheckPassword(GetParam().password));
  std::string text, extra;
  ASSERT_TRUE(io.GetComments(text, GetParam().password));
  EXPECT_EQ(text, "订单库 comments");
  ASSERT_TRUE(io.GetExtData(extra));
  // substr allows the stored extra data to be longer than the 10 bytes written.
  EXPECT_EQ(extra.substr(0, 10), std::string("extra\0data", 10));
  io.Close();
  OpenDatabase(db);
  auto lines = Table("fhd");
  ASSERT_TRUE(lines->Locate("BH;XH", VarArrayOf({Variant("BH1010"), Variant(2)}), 0));
  EXPECT_EQ(lines->FieldByName("JE").AsFloat(), 99.5);
  ASSERT_TRUE(lines->Locate("BH", Variant("BH2000"), 0));
  // SetUp gave the lines IDs 1..180. The appended line gets 181 although 60 lines were deleted, so
  // the AutoInc counter survives compaction.
  EXPECT_EQ(lines->FieldByName("ID").AsInteger(), 181);  // numbers of deleted records are not given again
}

TEST_P(KelpDBCompactTest, CompactionIsRefusedWhileAnotherConnectionHasTheFile) {
  const std::string bytes = ReadFile(file);
  {
    // A second TKelpDatabase on the same file in this process counts as another connection. It
    // disconnects when the block ends.
    TKelpDatabase other;
    other.SetDatabaseName("Other");
    other.SetFileName(file);
    other.Open();
    EXPECT_NE(ErrorOf([&] { db.Compact(); }).find("another connection has it open"), std::string::npos);
  }
  {
    // A table opened by path goes through a database of its own.
    auto byPath = MakeTable(file, "fhm", "ByPath");
    TKDEDataSet& ds = *byPath;
    ds.SetPassword(GetParam().password);
    byPath->Open();
    EXPECT_NE(ErrorOf([&] { db.Compact(); }).find("another connection has it open"), std::string::npos);
  }
  {
    // Another process with the file open.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // io stays open until _exit. _exit skips destructors and the test framework's teardown in the
    // child.
    if (child == 0) {
      char c = 'r';
      TKelpDBFileIO io;  // held open until the parent is done
      try {
        io.Open(file, mtDisk, false);
      } catch (...) {
        c = 'x';
      }
      // Exits with status 1 if either pipe transfer fails.
      if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(1);
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'r');
    // The open file is held by a separate process here, so the refusal cannot come from this
    // process's own connection counts.
    const std::string error = ErrorOf([&] { db.Compact(); });
    EXPECT_NE(error.find("another connection has it open"), std::string::npos) << error;
    // Releases the child, then reaps it before closing all four pipe ends.
    EXPECT_EQ(::write(done[1], "d", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  }
  EXPECT_TRUE(ReadFile(file) == bytes);  // unchanged
  // With every other connection gone, compaction succeeds.
  EXPECT_TRUE(db.Compact());  // alone again
}

// The flavours are plain with an empty password, compressed with Twofish encryption, and Gost
// encryption with a non-ASCII password. The lambda turns each name into the test suffix.
INSTANTIATE_TEST_SUITE_P(Flavours, KelpDBCompactTest,
                         ::testing::Values(Flavour{"plain", false, false, "Blowfish", ""},
                                           Flavour{"zlib_twofish", true, true, "Twofish", "pa55"},
                                           Flavour{"gost", false, true, "Gost", "密码"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KelpDBCompactFailure, AFailedCompactionLeavesTheFileUntouched) {
  TempFolder dir;
  std::string file = CreateDatabaseWith(dir, {{"t", {{"ID", ftAutoInc, 0, 0}, {"MEMO", ftMemo, 0, 0}}, {}}});
  {
    auto t = MakeTable(file, "t");
    t->Open();
    for (int i = 0; i < 3; ++i) {
      t->Append();
      t->FieldByName("MEMO").SetAsString("memo " + std::to_string(i));
      t->Post();
    }
  }
  {
    // The second record's blob descriptor points far beyond the file.
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    TKelpTableIO table(io);
    table.SetTableName("t");
    table.Open();
    // Takes the record at position 1 of index 0 and adds the offset of field 1, the MEMO field, to
    // get its blob descriptor's place in the file.
    const int64_t at = int64_t(table.IndexList(0)[1].RecordOffset) + table.FieldOffsets()[1];
    const std::string bad(20, '\x7f');
    io.WriteBuffer(bad.data(), at, bad.size());
    table.Close();
  }
  const std::string bytes = ReadFile(file);
  TKelpDatabase db;
  db.SetDatabaseName("QuilloDB");
  db.SetFileName(file);
  // rfind(prefix, 0) == 0 checks that the message starts with the prefix. db was never opened
  // before Compact.
  EXPECT_EQ(ErrorOf([&] { db.Compact(); }).rfind("Compaction failed, the database is unchanged: ", 0), 0u);
  EXPECT_TRUE(ReadFile(file) == bytes);  // unchanged
  // Regular files other than journals are counted. One means no temporary copy was left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / ""))
    files += e.is_regular_file() && !e.path().string().ends_with("-journal");
  EXPECT_EQ(files, 1);
  // Still connected and usable.
  auto t = MakeTable("QuilloDB", "t");
  t->Open();
  // All 3 records are still counted, including the damaged one.
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST(KelpDBCompactMemory, AMemoryDatabaseIsCompactedInItsOwnStream) {
  TempFolder dir;
  const std::string file = CreateDatabaseWith(dir, {PeopleTable()});
  const std::string bytes = ReadFile(file);
  // The stream holds a copy of the file's bytes. The registered name then stands in as the file
  // name for mtMemory.
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  const std::string name = RegisterMemoryDBStream(&stream);
  TKelpDatabase db;
  db.SetDatabaseName("MemoryDB");
  db.SetFileName(name);
  db.SetMediumType(mtMemory);
  db.SetKeepConnection(true);
  auto t = MakeTable("MemoryDB", "People");
  t->Open();
  // Adds IDs 0..49.
  for (int i = 0; i < 50; ++i) {
    t->Append();
    t->FieldByName("ID").SetAsInteger(i);
    t->FieldByName("NAME").SetAsString("n" + std::to_string(i));
    t->Post();
  }
  // The loop advances only past kept records. After Delete it relies on the cursor having moved to
  // the following record.
  for (t->First(); !t->Eof();) {
    if (t->FieldByName("ID").AsInteger() % 2) t->Delete();
    else t->Next();
  }
  // The sizes are read from the stream itself, and no file on disk is involved.
  const int64_t before = stream.Size();
  ASSERT_TRUE(db.Compact());
  EXPECT_LT(stream.Size(), before);
  std::vector<int> ids;
  for (t->First(); !t->Eof(); t->Next()) ids.push_back(t->FieldByName("ID").AsInteger());
  // The 25 even IDs 0, 2, ..., 48 remain.
  EXPECT_EQ(ids.size(), 25u);
  EXPECT_EQ(ids.front(), 0);
  EXPECT_EQ(ids.back(), 48);
  t->Close();
  db.Close();
  UnregisterMemoryDBStream(name);
}

}  // namespace
}  // namespace quillo::testing
