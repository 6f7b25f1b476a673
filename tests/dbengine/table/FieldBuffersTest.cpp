// Field buffer texts, lazily loaded blob streams and the order lists.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"
#include "platform/text/DateTime.h"

namespace quillo::testing {
namespace {

template <typename T>
std::string TextOf(int type, T value, int size = int(sizeof(T))) {
  TFieldBufferItem item;
  item.FieldType = type;
  item.Buffer = &value;
  item.FieldSize = size;
  return item.AsString();
}

TEST(FieldBufferItem, AsStringInThePlatformsForms) {
  EXPECT_EQ(TextOf<uint16_t>(ftBoolean, 0), "False");
  EXPECT_EQ(TextOf<uint16_t>(ftBoolean, 2), "True");
  EXPECT_EQ(TextOf<int16_t>(ftSmallint, -5), "-5");
  EXPECT_EQ(TextOf<uint16_t>(ftWord, 65535), "65535");
  EXPECT_EQ(TextOf<int32_t>(ftInteger, 12), "12");
  EXPECT_EQ(TextOf<int32_t>(ftAutoInc, 7), "7");
  EXPECT_EQ(TextOf<int64_t>(ftLargeint, -9000000000LL), "-9000000000");
  EXPECT_EQ(TextOf<double>(ftFloat, 0.1), "0.1");
  EXPECT_EQ(TextOf<double>(ftCurrency, 2.5), "2.5");
  EXPECT_EQ(TextOf<int32_t>(ftDate, 730120), "2000-01-01");
  EXPECT_EQ(TextOf<int32_t>(ftTime, 3723000), "01:02:03");
  EXPECT_EQ(TextOf<double>(ftDateTime, 63082368000000.0), "2000-01-01");
  EXPECT_EQ(TextOf<double>(ftDateTime, 63082368000000.0 + 3723000), "2000-01-01 01:02:03");
  // Values that cannot be converted, short buffers and other types give "".
  EXPECT_EQ(TextOf<int32_t>(ftDate, 0), "");
  EXPECT_EQ(TextOf<int32_t>(ftInteger, 12, 2), "");
  EXPECT_EQ(TextOf<int32_t>(ftBytes, 1), "");

  std::string gbk = Utf8ToGbk("张三") + std::string("\0tail", 5);
  TFieldBufferItem text;
  text.FieldType = ftString;
  text.Buffer = gbk.data();
  text.FieldSize = int(gbk.size());
  EXPECT_EQ(text.AsString(), "张三");

  TOptimBlobStream blob;
  blob.WriteString(std::string("memo\0rest", 9));
  TFieldBuffers buffers;
  TOptimBlobStream* slot = &blob;  // a record-buffer slot holding the stream
  auto& item = buffers.Add(&slot, ftMemo, 0);
  EXPECT_EQ(item.Buffer, &blob);
  EXPECT_TRUE(item.IsBlob());
  EXPECT_EQ(item.AsString(), "memo");
  EXPECT_EQ(item.DataBuf(), blob.Memory());
}

TEST(FieldBufferItem, OwnedBuffersAreFreed) {
  TFieldBuffers buffers;
  auto& item = buffers.Add(nullptr, ftMemo, 0);
  item.Buffer = new TOptimBlobStream();
  item.MemAlloc = true;
  buffers.Add(nullptr, ftInteger, 4).AllocBuffer(4);
  EXPECT_EQ(buffers.Count(), 2);
  buffers.Clear();  // the sanitizer run reports a leak otherwise
  EXPECT_EQ(buffers.Count(), 0);
}

TEST(OptimBlobStream, LoadsOnFirstReadAndNotAfterAWrite) {
  TempFolder dir;
  std::string file = CreateDatabase(dir / "b.kdb", DbKind{true});
  auto io = OpenDatabase(file);
  CreateTable(*io, "T", {{"M", ftMemo, 0, 0}}, {});
  TKelpTableIO table(*io);
  table.SetTableName("T");
  table.Open();
  Row row(table);
  row.SetBlob(0, "stored text");
  table.AppendRecord(row.Buffers(), false);
  const int32_t descriptor = table.IndexList(0)[0].RecordOffset;

  TOptimBlobStream read;
  read.SetBlobInfo(io.get(), descriptor, true, true);
  EXPECT_FALSE(read.Loaded());
  EXPECT_EQ(read.Size(), 11);  // asking for the size loads
  EXPECT_TRUE(read.Loaded());
  EXPECT_EQ(read.ReadAll(), "stored text");

  TOptimBlobStream replaced;
  replaced.SetBlobInfo(io.get(), descriptor, true, true);
  replaced.SetSize(0);
  EXPECT_EQ(replaced.Size(), 0);
  EXPECT_EQ(std::string(replaced.Bytes()), "");

  // A failed read leaves the stream unloaded, so the next read tries again.
  TOptimBlobStream failing;
  failing.SetBlobInfo(io.get(), int32_t(io->FileSize()) + 100, true, true);
  EXPECT_THROW(failing.Size(), EDatabaseError);
  EXPECT_FALSE(failing.Loaded());
  failing.SetBlobInfo(io.get(), descriptor, true, true);
  EXPECT_EQ(std::string(failing.Bytes()), "stored text");
}

// Day numbers counted independently: days since 0001-01-01 in the proleptic
// Gregorian calendar, plus one.
int32_t DayNumber(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return int32_t((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1} / January / day{1}}).count()) + 1;
}

TEST(DateSlots, MatchAnIndependentDayCount) {
  struct Case {
    int y;
    unsigned m, d;
  };
  TempFolder dir;
  std::string file = CreateDatabase(dir / "d.kdb", DbKind{});
  auto io = OpenDatabase(file);
  CreateTable(*io, "T", {{"D", ftDate, 0, 0}, {"T", ftTime, 0, 0}, {"DT", ftDateTime, 0, 0}}, {});
  TKelpTableIO table(*io);
  table.SetTableName("T");
  table.Open();
  EXPECT_EQ(DayNumber(2000, 1, 1), 730120);
  for (Case c : {Case{1, 1, 1}, Case{1899, 12, 30}, Case{1900, 2, 28}, Case{1900, 3, 1}, Case{2000, 2, 29},
                 Case{2000, 1, 1}, Case{2024, 12, 31}, Case{9999, 12, 31}}) {
    const int32_t day = DayNumber(c.y, c.m, c.d);
    const TDateTime dt = EncodeDate(c.y, int(c.m), int(c.d)) + (c.y > 1899 ? 0.75 : 0.0);  // 18:00
    const int32_t ms = c.y > 1899 ? 18 * 3600000 : 0;
    EXPECT_EQ(DateTimeToTimeStamp(dt).Date, day) << c.y;
    EXPECT_EQ(DateTimeToStoredDate(dt), day) << c.y;
    EXPECT_EQ(DateTimeToStoredTime(dt), ms) << c.y;
    EXPECT_EQ(DateTimeToStoredDateTime(dt), double(day) * 86400000.0 + ms) << c.y;

    Row row(table);
    row.Set<int32_t>(0, day);
    row.Set<int32_t>(1, ms);
    row.Set<double>(2, TimeStampToMSecs(DateTimeToTimeStamp(dt)));
    table.AppendRecord(row.Buffers(), false);
    uint8_t raw[16];
    io->ReadBuffer(raw, table.IndexList(0)[table.IndexList(0).Count() - 1].RecordOffset, sizeof raw);
    EXPECT_EQ(int32_t(GetLE32(raw)), day);
    EXPECT_EQ(int32_t(GetLE32(raw + 4)), ms);
    EXPECT_EQ(GetLEDouble(raw + 8), double(day) * 86400000.0 + ms);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", c.y, c.m, c.d);
    EXPECT_EQ(TextOf<int32_t>(ftDate, day), expected);
  }
}

TEST(KelpIndexList, AgreesWithAPlainVector) {
  std::mt19937 rng(7);
  TKelpIndexList list;
  std::vector<TKelpListItem> model;
  int32_t nextRecord = 0;
  for (int step = 0; step < 20000; ++step) {
    unsigned op = rng() % 10;
    if (op < 6 || model.empty()) {
      int32_t pos = int32_t(rng() % (model.size() + 1));
      TKelpListItem item{nextRecord * 10, nextRecord};
      ++nextRecord;
      list.Insert(pos, item);
      model.insert(model.begin() + pos, item);
    } else if (op < 8) {
      int32_t pos = int32_t(rng() % model.size());
      list.Delete(pos);
      model.erase(model.begin() + pos);
    } else {
      int32_t from = int32_t(rng() % model.size()), to = int32_t(rng() % model.size());
      list.Move(from, to);
      TKelpListItem item = model[std::size_t(from)];
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, item);
    }
    if (step % 1000 == 0 || step > 19900) {
      ASSERT_EQ(list.ToVector(), model) << step;
      for (std::size_t p = 0; p < model.size(); p += 37) {
        ASSERT_EQ(list[int32_t(p)], model[p]);
        ASSERT_EQ(list.PosOfRecord(model[p].RecordNo), int32_t(p));
      }
    }
  }
  EXPECT_EQ(list.PosOfRecord(-1), -1);
  EXPECT_EQ(list.PosOfRecord(nextRecord + 5), -1);
  TKelpIndexList copy = list;
  copy.Delete(0);
  EXPECT_EQ(list.Count(), int32_t(model.size()));
  EXPECT_EQ(copy.Count(), int32_t(model.size()) - 1);
}

// A list filled in one go maps its records on the first lookup: changes made
// before or after a lookup, in the list or in a copy, still find every record
// in each of them.
TEST(KelpIndexList, FilledInRunsFindsEveryRecordAfterChanges) {
  std::vector<TKelpListItem> items;
  for (int32_t r = 0; r < 1556; ++r) items.push_back({r * 10, (r * 7) % 1556});  // record numbers out of order
  TKelpIndexList list;
  std::size_t at = 0;
  for (std::size_t run : {1u, 255u, 300u, 1000u}) {
    list.Append(items.data() + at, run);
    at += run;
  }
  ASSERT_EQ(list.ToVector(), items);
  const TKelpIndexList copy = list;
  list.Delete(700);
  list.Insert(3, {5, 2000});
  list.Move(10, 1200);
  list.Append({7, 2001});
  auto expectFound = [](const TKelpIndexList& l) {
    const auto all = l.ToVector();
    for (std::size_t p = 0; p < all.size(); ++p) ASSERT_EQ(l.PosOfRecord(all[p].RecordNo), int32_t(p)) << p;
  };
  expectFound(list);
  expectFound(copy);
  EXPECT_EQ(copy.ToVector(), items);
  EXPECT_EQ(list.PosOfRecord(items[700].RecordNo), -1);
  list.Insert(0, {9, 2002});  // a change after the lookup keeps the map
  expectFound(list);
  TKelpIndexList third = copy;  // shares the pages the copy's lookups built
  third.Delete(0);
  third.Insert(5, {3, 2003});
  expectFound(third);
  expectFound(copy);
  EXPECT_EQ(copy.ToVector(), items);
}

// A list filled in one go finds its records before it has a map: the record
// looked up last again after writes moved it a little or far (into another
// block), or deleted it; records never in the list; then other records,
// which build the map. Every answer is the plain vector's.
TEST(KelpIndexList, UnmappedLookupsFollowTheRecordThroughChanges) {
  std::mt19937 rng(11);
  std::vector<TKelpListItem> model;
  for (int32_t r = 0; r < 3000; ++r) model.push_back({r * 10, (r * 7) % 3000});
  TKelpIndexList list;
  list.Append(model.data(), model.size());
  auto expectAt = [&](int32_t recordNo) {
    const auto it = std::find_if(model.begin(), model.end(), [&](const auto& i) { return i.RecordNo == recordNo; });
    const int32_t want = it == model.end() ? -1 : int32_t(it - model.begin());
    ASSERT_EQ(list.PosOfRecord(recordNo), want) << recordNo;
  };
  const int32_t watched = model[1500].RecordNo;
  int32_t nextRecord = 3000;
  for (int step = 0; step < 400; ++step) {
    const int32_t at = int32_t(std::find_if(model.begin(), model.end(),
                                            [&](const auto& i) { return i.RecordNo == watched; }) -
                               model.begin());
    const unsigned op = rng() % 8;
    if (op < 4) {  // inserts near it, before or after
      const int32_t pos = std::clamp(at + int32_t(rng() % 9) - 4, 0, int32_t(model.size()));
      const TKelpListItem item{nextRecord * 10, nextRecord};
      ++nextRecord;
      list.Insert(pos, item);
      model.insert(model.begin() + pos, item);
    } else if (op < 6) {  // deletes of others anywhere
      int32_t pos = int32_t(rng() % model.size());
      if (pos == at) pos = (pos + 1) % int32_t(model.size());
      list.Delete(pos);
      model.erase(model.begin() + pos);
    } else {  // the record itself moves a little; in the last steps also far
      const int32_t to = op == 6 || step < 300 ? std::clamp(at + int32_t(rng() % 5) - 2, 0, int32_t(model.size()) - 1)
                                 : int32_t(rng() % model.size());
      list.Move(at, to);
      const TKelpListItem item = model[std::size_t(at)];
      model.erase(model.begin() + at);
      model.insert(model.begin() + to, item);
    }
    expectAt(watched);
  }
  expectAt(-1);
  expectAt(nextRecord + 3);
  TKelpIndexList copy = list;
  for (int k = 0; k < 50; ++k) expectAt(model[rng() % model.size()].RecordNo);
  const int32_t gone = model[10].RecordNo;
  list.Delete(10);
  model.erase(model.begin() + 10);
  expectAt(gone);
  expectAt(watched);
  EXPECT_EQ(copy.PosOfRecord(gone), 10);
}

// A reader keeps the block of its last read: reads that stay in it, leave
// it, come back after the list grew or reach into a promised list's items not
// yet taken all give the list's own items.
TEST(KelpIndexList, ReaderGivesTheListsItems) {
  struct Counting : TKelpListSource {
    void Produce(int32_t wanted) override {
      while (int32_t(items_.size()) < std::min(wanted, 3000)) {
        const int32_t r = int32_t(items_.size());
        items_.push_back({r * 4, (r * 11) % 3000});
      }
    }
    bool Ended() const override { return items_.size() >= 3000; }
  };
  std::mt19937 rng(3);
  TKelpIndexList promised;
  promised.Promise(std::make_shared<Counting>(), 3000);
  TKelpIndexList changed;
  for (int32_t r = 0; r < 2000; ++r) changed.Insert(int32_t(rng() % uint32_t(r + 1)), {r, r});
  for (TKelpIndexList* list : {&promised, &changed}) {
    TKelpIndexList::Reader reader(*list);
    const int32_t n = list->Count();
    // A search's probes: halving steps that end inside one block, then
    // jumps across the list.
    for (int32_t pos : {n / 2, n / 4, n / 8, n / 8 + 1, n / 8 - 1, n - 1, 0, 1, n / 2, n - 2, 257, 256, 255}) {
      reader.Prefetch(pos);
      const TKelpListItem got = reader[pos];  // before the list's own read fills it
      ASSERT_EQ(got, (*list)[pos]) << pos;
    }
    for (int32_t pos = 0; pos < n; ++pos) {  // every step from a block into the next
      const TKelpListItem got = reader[pos];
      ASSERT_EQ(got, (*list)[pos]) << pos;
    }
    for (int k = 0; k < 500; ++k) {
      const int32_t pos = int32_t(rng() % uint32_t(n));
      const TKelpListItem got = reader[pos];
      ASSERT_EQ(got, (*list)[pos]) << pos;
    }
    reader.Prefetch(-1);
    reader.Prefetch(n);
    EXPECT_THROW(reader[n], EDatabaseError);
    EXPECT_THROW(reader[-1], EDatabaseError);
  }
  EXPECT_FALSE(promised.Promised());
}

// Several lists asked at once answer as each asked alone: lists that lack the
// record, a list filled in one go and not yet mapped, a list changed since.
TEST(KelpIndexList, PositionsInSeveralListsAtOnce) {
  std::mt19937 rng(9);
  std::vector<TKelpIndexList> lists(4);
  for (int32_t r = 0; r < 1500; ++r) lists[0].Insert(int32_t(rng() % uint32_t(r + 1)), {r, r});
  std::vector<TKelpListItem> runs;
  for (int32_t r = 0; r < 1500; ++r) runs.push_back({r, (r * 13) % 1500});
  lists[1].Append(runs.data(), runs.size());
  lists[2] = lists[0];
  for (int k = 0; k < 300; ++k) lists[2].Move(int32_t(rng() % 1500), int32_t(rng() % 1500));
  lists[3].Insert(0, {0, 7});
  for (int32_t recordNo : {0, 7, 700, 1499, 1500, -1}) {
    int32_t positions[4];
    TKelpIndexList::PositionsOf(lists.data(), lists.size(), recordNo, positions);
    for (std::size_t k = 0; k < lists.size(); ++k)
      EXPECT_EQ(positions[k], lists[k].PosOfRecord(recordNo)) << recordNo << " in list " << k;
  }
  EXPECT_EQ(lists[2].PosOfRecord(lists[2][900].RecordNo), 900);
}

}  // namespace
}  // namespace quillo::testing
