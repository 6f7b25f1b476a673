// Locate and Lookup on tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dbengine/dataset/KelpTableTestFiles.h"

namespace quillo::testing {
namespace {

// The same fields twice: "indexed" with an index on (BH, XH), a unique
// case-insensitive one on NAME and a descending one on SL; "plain" with
// only the AutoInc primary index.
std::vector<TableSpec> SearchTables() {
  std::vector<TKelpFieldDesc> fields = {{"ID", ftAutoInc, 0, 0},
                                        {"BH", ftString, 20, 0},
                                        {"XH", ftInteger, 0, 0},
                                        {"NAME", ftString, 20, 0},
                                        {"SL", ftInteger, 0, 0}};
  return {{"indexed",
           fields,
           {{"BH_XH", 0, {"BH", "XH"}}, {"ByName", tiUnique | tiCaseInsensitive, {"NAME"}}, {"BySL", tiDescending, {"SL"}}}},
          {"plain", fields, {}}};
}

class KelpTableSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = CreateDatabaseWith(dir, SearchTables());
    std::mt19937 rng(7);
    for (const char* table : {"indexed", "plain"}) {
      rng.seed(7);
      auto t = MakeTable(file, table, "Fill");
      t->Open();
      for (int i = 0; i < 120; ++i) {
        t->Append();
        t->FieldByName("BH").SetAsString("B" + std::to_string(rng() % 15));
        t->FieldByName("XH").SetAsInteger(int(rng() % 4));
        t->FieldByName("NAME").SetAsString((i % 2 ? "Name" : "nAme") + std::to_string(i));
        t->FieldByName("SL").SetAsInteger(int(rng() % 10));
        t->Post();
      }
      // Some deleted records, the same in both.
      for (int id : {3, 17, 40, 41, 99}) {
        ASSERT_TRUE(t->Locate("ID", Variant(id), 0));
        t->Delete();
      }
    }
  }

  std::unique_ptr<TKelpTable> Open(const std::string& table, const std::string& index = "") {
    auto t = MakeTable(file, table, table);
    t->SetIndexName(index);
    t->Open();
    return t;
  }

  TempFolder dir;
  std::string file;
};

// Key values as texts; the fields convert them to their own types.
struct Query {
  const char* fields;
  std::vector<std::string> values;
  TLocateOptions options;
  Variant Values() const {
    if (values.size() == 1) return Variant(values[0]);
    std::vector<Variant> items;
    for (const auto& v : values) items.emplace_back(v);
    return VarArrayOf(std::move(items));
  }
};

std::vector<Query> Queries() {
  std::vector<Query> q;
  for (int b = 0; b < 16; ++b)
    for (int x = 0; x < 5; ++x) q.push_back({"BH;XH", {"B" + std::to_string(b), std::to_string(x)}, 0});
  for (const char* name : {"name10", "NAME11", "Name11", "nAme10", "Name3", "nosuch"}) {
    q.push_back({"NAME", {name}, loCaseInsensitive});
    q.push_back({"NAME", {name}, 0});
  }
  for (const char* prefix : {"name1", "NAME11", "Nam", "x"}) {
    q.push_back({"NAME", {prefix}, loCaseInsensitive | loPartialKey});
    q.push_back({"NAME", {prefix}, loPartialKey});
  }
  for (int sl = 0; sl < 11; ++sl) q.push_back({"SL", {std::to_string(sl)}, 0});
  q.push_back({"ID", {"17"}, 0});
  q.push_back({"ID", {"18"}, 0});
  return q;
}

// Answers of Locate (found, ID) and Lookup for every query.
std::vector<std::string> Answers(TKelpTable& t) {
  std::vector<std::string> out;
  for (const Query& q : Queries()) {
    const int before = t.FieldByName("ID").AsInteger();
    Variant looked = t.Lookup(q.fields, q.Values(), "ID;NAME");
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), before) << "Lookup moved the cursor";
    bool found = t.Locate(q.fields, q.Values(), q.options);
    std::string answer = std::string(q.fields) + (found ? " found " + t.FieldByName("ID").AsString() : " missing");
    answer += " lookup " + (looked.IsNull() ? std::string("null") : looked.Items().at(0).ToString());
    out.push_back(answer);
  }
  return out;
}

TEST_F(KelpTableSearchTest, IndexSearchAndScanGiveTheSameAnswers) {
  // Filter: only odd SL are shown, so equal keys are often hidden in part.
  auto oddSl = [](TKDEDataSet& ds) { return ds.FieldByName("SL").AsInteger() % 2 == 1; };
  for (const char* order : {"", "ByName"}) {
    for (bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(order) + (filtered ? " filtered" : ""));
      auto indexed = Open("indexed", order);
      auto plain = Open("plain");
      if (filtered) {
        indexed->RecordFilter = oddSl;
        plain->RecordFilter = oddSl;
        indexed->SetFiltered(true);
        plain->SetFiltered(true);
      }
      std::vector<TField*> keys;
      indexed->GetFieldList(keys, "BH;XH");
      EXPECT_EQ(indexed->FindIndexForFields(keys, false), 1);
      keys.clear();
      indexed->GetFieldList(keys, "NAME");
      EXPECT_EQ(indexed->FindIndexForFields(keys, true), 2);
      EXPECT_EQ(indexed->FindIndexForFields(keys, false), -1);
      if (std::string(order).empty()) {
        auto answers = Answers(*indexed);
        EXPECT_EQ(answers, Answers(*plain));
        auto found = std::count_if(answers.begin(), answers.end(),
                                   [](const std::string& a) { return a.find("missing") == std::string::npos; });
        EXPECT_GT(found, 20);
        EXPECT_LT(found, long(answers.size()) - 20);
      } else {
        // Under another order the first shown match may differ; found or not must not.
        auto a = Answers(*indexed), b = Answers(*plain);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
          EXPECT_EQ(a[i].find("missing") == std::string::npos, b[i].find("missing") == std::string::npos) << a[i];
      }
    }
  }
}

TEST_F(KelpTableSearchTest, LocateExamples) {
  auto t = Open("indexed", "BH_XH");
  // A partial key finds the longer text, with and without case.
  EXPECT_TRUE(t->Locate("NAME", Variant("name11"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(t->FieldByName("NAME").AsString().substr(0, 6), "Name11");
  EXPECT_FALSE(t->Locate("NAME", Variant("name11"), loPartialKey));  // scan, with case
  EXPECT_TRUE(t->Locate("NAME", Variant("Name11"), loPartialKey));
  // Keys read as the field's type: an integer key given as text.
  EXPECT_TRUE(t->Locate("ID", Variant("18"), 0));
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 18);
  // Not found leaves the current record.
  EXPECT_FALSE(t->Locate("BH;XH", VarArrayOf({Variant("B99"), Variant(1)}), 0));
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 18);
  EXPECT_EQ(t->State(), dsBrowse);
  // An unknown key field raises; the dataset is back to browsing.
  EXPECT_THROW(t->Locate("NOSUCH", Variant(1), 0), EDatabaseError);
  EXPECT_THROW(t->Lookup("ID", Variant(1), "NOSUCH"), EDatabaseError);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_TRUE(t->Lookup("ID", Variant(3), "NAME").IsNull());  // deleted
  EXPECT_EQ(t->Lookup("ID", Variant(4), "NAME").ToString(), "Name3");
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 18);
}

}  // namespace
}  // namespace quillo::testing
