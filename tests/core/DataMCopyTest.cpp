// Merging one order's row into another's (CopyRec) and the pairwise copies,
// on in-memory rows shaped like the order tables.
#include <gtest/gtest.h>

#include "DataModuleFixture.h"

namespace quillo::datamtest {
namespace {

// One row with fields of every class CopyRec knows, plus the flag SEL.
class OrderRow : public TMemoryDataSet {
 public:
  // Builds a one-row in-memory table: every field is defined before CreateDataSet, then the single
  // row is appended, filled from the name/value pairs and posted, so the dataset ends in browse
  // state on that row. An empty Row leaves every field null.
  explicit OrderRow(const Row& values) {
    FieldDefs().Add("SName", ftString, 32);
    FieldDefs().Add("SJS", ftFloat);
    FieldDefs().Add("SOrderID", ftString, 200);
    FieldDefs().Add("SFKTYPE", ftString, 32);
    FieldDefs().Add("SEL", ftBoolean);
    FieldDefs().Add("SSPName", ftMemo);
    FieldDefs().Add("SCust", ftMemo);
    FieldDefs().Add("SJJDate", ftDateTime);
    FieldDefs().Add("HWName", ftString, 200);
    FieldDefs().Add("SL", ftFloat);
    CreateDataSet();
    Append();
    for (const auto& [name, value] : values) FieldByName(name).SetValue(value);
    Post();
  }
  // Every expectation compares fields as text, so a sum of 1 and 2 in SJS is checked as "3" and a
  // false SEL as "False".
  std::string Text(const char* field) { return FieldByName(field).AsString(); }
};

class CopyRecTest : public DataModuleTest {};

// Each case builds a fresh target and source from its own rows, so no case sees another case's
// result.
TEST_F(CopyRecTest, MergesEachFieldByItsClass) {
  const TDateTime day = EncodeDate(2013, 4, 5);
  struct Case {
    const char* what;
    Row target, source;
    // fields is the semicolon-terminated list handed to CopyRec; field is the one target field
    // whose text is checked afterwards.
    const char* fields;
    const char* field;
    std::string expected;
  } cases[] = {
      {"text copied", {{"SName", "A"}}, {{"SName", "B"}}, "SName;SJS;SOrderID;", "SName", "B"},
      {"number added", {{"SJS", 1}}, {{"SJS", 2}}, "SName;SJS;SOrderID;", "SJS", "3"},
      {"order id into none", {}, {{"SOrderID", "9"}}, "SName;SJS;SOrderID;", "SOrderID", "9"},
      {"order ids joined", {{"SOrderID", " 8 "}}, {{"SOrderID", "9 "}}, "SOrderID;", "SOrderID", "8;9"},
      {"a name in no class", {{"SEL", false}}, {{"SEL", true}}, "SEL;", "SEL", "False"},
      {"SFKTYPE as written: no class", {{"SFKTYPE", "现付"}}, {{"SFKTYPE", "到付"}}, "SFKTYPE;", "SFKTYPE", "现付"},
      {"SFKType copies SFKTYPE", {{"SFKTYPE", "现付"}}, {{"SFKTYPE", "到付"}}, "SFKType;", "SFKTYPE", "到付"},
      {"text after the last ; ignored", {{"SName", "A"}}, {{"SName", "B"}}, "SName", "SName", "A"},
      {"goods lines, blanks dropped", {{"SSPName", "a\r\n \r\nb"}}, {{"SSPName", "c"}}, "SSPName;", "SSPName",
       "a\r\nb\r\nc\r\n"},
      {"goods into none", {}, {{"SSPName", "c"}}, "SSPName;", "SSPName", "c\r\n"},
      {"remarks joined", {{"SCust", "快点"}}, {{"SCust", "谢谢"}}, "SCust;", "SCust", "快点 谢谢"},
      {"remark into none", {}, {{"SCust", "谢谢"}}, "SCust;", "SCust", "谢谢"},
      {"date copied", {}, {{"SJJDate", Variant::FromDateTime(day)}}, "SJJDate;", "SJJDate", "2013-04-05"},
      {"no date leaves none", {{"SJJDate", Variant::FromDateTime(day)}}, {}, "SJJDate;", "SJJDate", ""},
      {"line name copied", {{"HWName", "杯"}}, {{"HWName", "碗"}}, "HWName;SL;", "HWName", "碗"},
      {"line quantity added", {{"SL", 2}}, {{"SL", 0.5}}, "HWName;SL;", "SL", "2.5"},
  };
  // Traced example: in "order ids joined" the target holds " 8 " and the source "9 ", and the
  // expected "8;9" shows both sides trimmed and joined by ";".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderRow target(c.target), source(c.source);
    // CopyRec writes into the target, so the target must be in edit state before the call and is
    // posted before its text is read.
    target.Edit();
    // The argument order is source, then target, then the field list.
    dm->CopyRec(source, target, c.fields);
    target.Post();
    EXPECT_EQ(target.Text(c.field), c.expected);
  }

  // A whole copy in one call: name B, pieces 3 (added), order id 9.
  OrderRow target({{"SName", "A"}, {"SJS", 1}}), source({{"SName", "B"}, {"SJS", 2}, {"SOrderID", "9"}});
  // This target is never posted, so the check below reads the values held in its edit buffer.
  target.Edit();
  dm->CopyRec(source, target, "SName;SJS;SOrderID;");
  // The three fields are joined with "/" so that one check covers the name taken from the source,
  // the pieces 1 + 2 = 3 and the order id copied into an empty target.
  EXPECT_EQ(target.Text("SName") + "/" + target.Text("SJS") + "/" + target.Text("SOrderID"), "B/3/9");
}

// Both pairwise copies pair the i-th source name with the i-th target name and copy only as many
// pairs as the shorter list holds.
TEST_F(CopyRecTest, PairwiseCopiesStopAtTheShorterListAndDropOneApostrophe) {
  OrderRow source({{"SName", "'13800000000"}, {"SJS", 2.5}, {"SOrderID", "''x"}});
  OrderRow target({});
  target.Edit();
  // SJS goes to SL and SName goes to HWName; SOrderID has no partner and stays empty.
  // GetOtherValue1 keeps the leading apostrophe.
  dm->GetOtherValue1(source, target, "SJS;SName;SOrderID;", "SL;HWName;");  // one target name short
  EXPECT_EQ(target.Text("SL"), "2.5");
  EXPECT_EQ(target.Text("HWName"), "'13800000000");
  EXPECT_EQ(target.Text("SOrderID"), "");

  // GetOtherValue2 removes one leading apostrophe: "'13800000000" arrives without it and "''x"
  // keeps one. The third pair writes the number 2.5 from SJS into SName as text.
  dm->GetOtherValue2(source, target, "SName;SOrderID;SJS;", "SFKTYPE;SCust;SName;");
  EXPECT_EQ(target.Text("SFKTYPE"), "13800000000");
  EXPECT_EQ(target.Text("SCust"), "'x");  // only one apostrophe goes
  EXPECT_EQ(target.Text("SName"), "2.5");
  dm->GetOtherValue2(source, target, "SName;", "");  // no target names: nothing
  // A source name that is not a field raises EDatabaseError rather than being skipped.
  EXPECT_THROW(dm->GetOtherValue1(source, target, "Nope;", "SL;"), EDatabaseError);
}

}  // namespace
}  // namespace quillo::datamtest
