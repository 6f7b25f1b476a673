// Random filters over random rows: the parser and evaluator keep exactly the
// rows that a plain evaluator written here keeps, over a resolver and over a
// table in a database file (where key chains on ID go through its index).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/filter/FilterParser.h"
#include "dbengine/support/FilterTestRows.h"
#include "platform/text/Collation.h"
#include "platform/text/LikeMatch.h"

namespace quillo {
namespace {

using testing::Stamp;
using testing::Stored;

// One generated row as plain values; the fields match the table columns so the evaluator here can
// judge a row without the dataset.
struct TRow {
  int32_t ID;
  double AMT;
  std::string NAME;
  bool FLAG;
  int32_t D;
  double DT;
  int64_t BIG;
};

// CaseInsensitive maps to foCaseInsensitive, and Partial is the inverse of foNoPartialCompare, as
// set in both tests.
struct TOpts {
  bool CaseInsensitive;
  bool Partial;
};

using TOracle = std::function<bool(const TRow&, const TOpts&)>;

// Filter text for the parser paired with an oracle; the oracles capture by value so nested filters
// own their parts.
struct TRandomFilter {
  std::string Text;
  TOracle Holds;
};

// Row names mix the empty text, case variants, a literal '*', multibyte UTF-8 and a space, so text
// compares, partial compares and LIKE meet edge cases.
const char* const Names[] = {"", "a", "ab", "abc", "Ab", "ABC", "b", "ba", "abc*", "中", "中文", "中文字", "x y"};
const char* const TextConstants[] = {"ab", "abc", "AB", "b", "中文", "a*", "ab*", "AB*", "中*", "*", "abc*x", "", "ba"};
const char* const Patterns[] = {"%", "a%", "%b", "_b%", "%B%", "中%", "%文_", "a_c", "%%", "_", "ab"};

// Index order matches the Op cases of Holds, 0 to 5.
const char* const OpTexts[] = {"=", "<>", "<", "<=", ">", ">="};

// Turns a three-way compare into the truth of an operator; any Op above 4 counts as ">=".
bool Holds(int Op, int Compare) {
  switch (Op) {
    case 0: return Compare == 0;
    case 1: return Compare != 0;
    case 2: return Compare < 0;
    case 3: return Compare <= 0;
    case 4: return Compare > 0;
    default: return Compare >= 0;
  }
}

template <class T>
int Cmp(T A, T B) {
  return A < B ? -1 : (A > B ? 1 : 0);
}

// Wraps negatives in parentheses, so -3 yields "(-3)" and "ID - (-3)" never shows two minus signs
// in a row.
std::string Number(int64_t Value) {
  return Value < 0 ? "(" + std::to_string(Value) + ")" : std::to_string(Value);
}

// The first Count characters of a UTF-8 text.
std::string FirstChars(const std::string& Text, int Count) {
  // Counts one character per lead byte and skips 10xxxxxx continuation bytes, so FirstChars("中文",
  // 1) returns the first three bytes.
  size_t P = 0;
  for (int I = 0; I < Count && P < Text.size(); ++I) {
    ++P;
    while (P < Text.size() && (static_cast<unsigned char>(Text[P]) & 0xC0) == 0x80) ++P;
  }
  return Text.substr(0, P);
}

std::string TwoDigits(int V) { return (V < 10 ? "0" : "") + std::to_string(V); }

class TGenerator {
 public:
  explicit TGenerator(uint32_t Seed) : Random(Seed) {}

  // Uniform in 0..Count-1, so Count must be at least 1.
  int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); }
  int Between(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }

  // Row values are drawn from the same small ranges as the filter constants, so equality and bound
  // tests often hit exactly.
  TRow Row() {
    TRow R;
    R.ID = Between(-5, 20);
    // Half-steps from -3.0 to 10.0, exact in binary, so float compares have no rounding slack.
    R.AMT = Between(-6, 20) * 0.5;
    R.NAME = Names[Pick(std::size(Names))];
    R.FLAG = Pick(2) == 1;
    R.D = BaseDay + Between(0, 9);
    // Days BaseDay to BaseDay+2 at 10:00 plus 0 to 20 seconds in 500 ms steps; drawing 7 gives
    // 10:00:03.5.
    R.DT = static_cast<double>(BaseDay + Between(0, 2)) * MSecsPerDay +
           Between(0, 40) * 500.0 + 10 * 3600000.0;
    // Values near five billion exceed 32 bits, so BIG compares must be done in 64 bits.
    R.BIG = 5000000000LL + Between(-3, 3);
    return R;
  }

  // "ID = a OR b = ID OR ...", the form of order-number lists.
  TRandomFilter KeyChainFilter() { return KeyChain(); }

  // Bounds on the Date field D joined by AND to other terms, the form a
  // date index answers: "D >= 'x' AND (...) AND 'y' > D", bounds either way
  // round, some of them leaving no day at all.
  TRandomFilter DateBoundsFilter() {
    std::vector<TRandomFilter> Parts;
    for (int I = Between(1, 2); I > 0; --I) {
      const int Op = Pick(5);  // no "<>": it bounds nothing
      const int Day = BaseDay + Between(-1, 10);
      const auto Date = filterdates::DecodeDayNumber(Day);
      const std::string Literal =
          "'" + std::to_string(Date.Year) + "-" + TwoDigits(Date.Month) + "-" + TwoDigits(Date.Day) + "'";
      // Maps Pick(5) onto OpTexts while skipping "<>": 0 stays "=", 1 becomes index 2 "<", and 4
      // becomes index 5 ">=".
      const int Kind = Op == 0 ? 0 : Op + 1;  // "=", "<", "<=", ">", ">="
      if (Pick(2)) {
        Parts.push_back({"D " + std::string(OpTexts[Kind]) + " " + Literal,
                         [=](const TRow& R, const TOpts&) { return Holds(Kind, Cmp(R.D, Day)); }});
      } else {
        // With the literal on the left the oracle swaps its Cmp arguments, so "'x' < D" holds when
        // Day < R.D.
        Parts.push_back({Literal + " " + OpTexts[Kind] + " D",
                         [=](const TRow& R, const TOpts&) { return Holds(Kind, Cmp(Day, R.D)); }});
      }
    }
    // Two times in three one random term of depth 0 or 1 is inserted; Pick(size+1) lets it land at
    // the end too.
    if (Pick(3)) Parts.insert(Parts.begin() + Pick(int(Parts.size()) + 1), Filter(Between(0, 1)));
    std::string Text;
    // Each part is parenthesised, giving for example "(D >= '...') AND (ID = 3)".
    for (size_t I = 0; I < Parts.size(); ++I) Text += (I ? " AND (" : "(") + Parts[I].Text + ")";
    return {Text, [Parts](const TRow& R, const TOpts& O) {
              for (const TRandomFilter& Part : Parts)
                if (!Part.Holds(R, O)) return false;
              return true;
            }};
  }

  // "NAME = 'k'" joined by AND to other terms, the form a text index
  // answers (the buyer query): the constant on either side, some with '*'.
  TRandomFilter NameKeyFilter() {
    const std::string K = TextConstants[Pick(std::size(TextConstants))];
    const std::string Term = Pick(2) ? "NAME = '" + K + "'" : "'" + K + "' = NAME";
    std::vector<TRandomFilter> Parts{{Term, [=](const TRow& R, const TOpts& O) {
                                        const size_t Star = K.find('*');
                                        // Only "NAME = 'ab*'", with the constant on the right,
                                        // compares partially: N is 2, so "abc" and "ab" match
                                        // while "a" does not; "'ab*' = NAME" compares whole texts.
                                        if (O.Partial && Star != std::string::npos && Term[0] == 'N') {
                                          const int N = Utf8CharCount(K.substr(0, Star));
                                          return CompareLocaleTexts(FirstChars(R.NAME, N), FirstChars(K, N),
                                                                    O.CaseInsensitive) == 0;
                                        }
                                        return CompareLocaleTexts(R.NAME, K, O.CaseInsensitive) == 0;
                                      }}};
    // With a single part, Pick(2) puts the extra term before or after it.
    if (Pick(3)) Parts.insert(Parts.begin() + Pick(2), Filter(Between(0, 1)));
    std::string Text;
    for (size_t I = 0; I < Parts.size(); ++I) Text += (I ? " AND (" : "(") + Parts[I].Text + ")";
    return {Text, [Parts](const TRow& R, const TOpts& O) {
              for (const TRandomFilter& Part : Parts)
                if (!Part.Holds(R, O)) return false;
              return true;
            }};
  }

  TRandomFilter Filter(int Depth) {
    // At depth 0 only choices 0 to 8 (atoms and key chains) exist, which ends the recursion;
    // deeper levels add NOT, with 10 meaning an AND chain and 11 an OR chain.
    const int Choice = Depth <= 0 ? Pick(9) : Pick(12);
    switch (Choice) {
      case 8: return KeyChain();
      case 9: return Not(Depth);
      case 10:
      case 11: return Chain(Depth, Choice == 10);
      default: return Atom(Choice);
    }
  }

 private:
  TRandomFilter Atom(int Kind) {
    // One operator serves every case except the boolean one, which draws its own.
    const int Op = Pick(6);
    const std::string OpText = OpTexts[Op];
    switch (Kind) {
      case 0: {  // integer arithmetic against a constant
        const int C = Between(-5, 20), K = Between(-3, 3);
        switch (Pick(4)) {
          // Arithmetic runs in int64_t, so the product ID*K matches the parser without overflow
          // concerns.
          case 0: return {"ID " + OpText + " " + Number(C), [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp<int64_t>(R.ID, C)); }};
          case 1: return {"ID + " + Number(K) + " " + OpText + " " + Number(C), [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp<int64_t>(R.ID + K, C)); }};
          case 2: return {"ID * " + Number(K) + " " + OpText + " " + Number(C), [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp<int64_t>(R.ID * K, C)); }};
          default: return {Number(C) + " " + OpText + " ID - " + Number(K), [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp<int64_t>(C, R.ID - K)); }};
        }
      }
      case 1: {  // floats, and integers mixed with floats
        const double C = Between(-6, 20) * 0.5;
        // std::to_string prints six decimals, so 2.5 becomes "2.500000" and -1.5 becomes
        // "(-1.500000)".
        const std::string CText = (C < 0 ? "(" : "") + std::to_string(C) + (C < 0 ? ")" : "");
        if (Pick(2)) return {"AMT " + OpText + " " + CText, [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp(R.AMT, C)); }};
        // The oracle divides ID by 2.0, so ID 3 adds 1.5: the parser must not truncate this
        // division.
        return {"AMT + ID / 2 " + OpText + " " + CText, [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp(R.AMT + R.ID / 2.0, C)); }};
      }
      case 2: {  // texts, with the partial compare of constants holding '*'
        const std::string K = TextConstants[Pick(std::size(TextConstants))];
        return {"NAME " + OpText + " '" + K + "'", [=](const TRow& R, const TOpts& O) {
                  const size_t Star = K.find('*');
                  // Here the partial compare applies to every operator, with the constant always
                  // on the right.
                  if (O.Partial && Star != std::string::npos) {
                    const int N = Utf8CharCount(K.substr(0, Star));
                    return Holds(Op, CompareLocaleTexts(FirstChars(R.NAME, N), FirstChars(K, N), O.CaseInsensitive));
                  }
                  return Holds(Op, CompareLocaleTexts(R.NAME, K, O.CaseInsensitive));
                }};
      }
      case 3: {
        const std::string P = Patterns[Pick(std::size(Patterns))];
        // LikeMatch receives the inverse of CaseInsensitive as its third argument.
        return {"NAME LIKE '" + P + "'", [=](const TRow& R, const TOpts& O) { return LikeMatch(R.NAME, P, !O.CaseInsensitive); }};
      }
      case 4: {
        // One to four items, with duplicates possible.
        std::vector<int> Items(static_cast<size_t>(Between(1, 4)));
        std::string Text = "ID IN (";
        for (size_t I = 0; I < Items.size(); ++I) {
          Items[I] = Between(-5, 20);
          Text += (I ? ", " : "") + Number(Items[I]);
        }
        return {Text + ")", [=](const TRow& R, const TOpts&) {
                  for (int Item : Items)
                    if (R.ID == Item) return true;
                  return false;
                }};
      }
      case 5: {
        if (Pick(2)) return {"FLAG", [](const TRow& R, const TOpts&) { return R.FLAG; }};
        const bool B = Pick(2);
        const int BoolOp = Pick(2);
        // BoolOp 0 is "=" and 1 is "<>", so "FLAG <> True" holds exactly when FLAG is false.
        return {std::string("FLAG ") + OpTexts[BoolOp] + (B ? " True" : " False"),
                [=](const TRow& R, const TOpts&) { return (R.FLAG == B) == (BoolOp == 0); }};
      }
      case 6: {  // dates, in the locale's form or month/day/year
        const int Day = BaseDay + Between(-1, 10);
        const auto Date = filterdates::DecodeDayNumber(Day);
        const std::string Literal =
            Pick(2) ? std::to_string(Date.Year) + "-" + TwoDigits(Date.Month) + "-" + TwoDigits(Date.Day)
                    : std::to_string(Date.Month) + "/" + std::to_string(Date.Day) + "/" + std::to_string(Date.Year % 100);
        return {"D " + OpText + " '" + Literal + "'", [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp(R.D, Day)); }};
      }
      default: {  // date-times, equal within a second
        const double Value = static_cast<double>(BaseDay + Between(0, 2)) * MSecsPerDay +
                             10 * 3600000.0 + Between(0, 40) * 500.0;
        const auto Date = filterdates::DecodeDayNumber(filterdates::StampDay(Value));
        const int64_t Ms = filterdates::StampTimeOfDay(Value);
        const std::string Literal = std::to_string(Date.Year) + "-" + TwoDigits(Date.Month) + "-" +
                                    TwoDigits(Date.Day) + " " + std::to_string(Ms / 3600000) + ":" +
                                    TwoDigits(static_cast<int>(Ms / 60000 % 60)) + ":" +
                                    TwoDigits(static_cast<int>(Ms / 1000 % 60)) + "." +
                                    std::to_string(Ms % 1000);
        // One time in four compares BIG instead, against five billion plus (Ms/500)%5 - 2, which
        // lies within ±2 of five billion.
        if (Pick(4) == 0)
          return {"BIG " + OpText + " " + std::to_string(5000000000LL + (Ms / 500) % 5 - 2),
                  [=](const TRow& R, const TOpts&) { return Holds(Op, Cmp<int64_t>(R.BIG, 5000000000LL + (Ms / 500) % 5 - 2)); }};
        return {"DT " + OpText + " '" + Literal + "'", [=](const TRow& R, const TOpts&) {
                  const double Diff = R.DT - Value;
                  // Differences under a second count as equal: a row at 10:00:03.5 against the
                  // literal 10:00:04.0 differs by -500 and compares equal.
                  return Holds(Op, Diff >= 1000 ? 1 : (Diff <= -1000 ? -1 : 0));
                }};
      }
    }
  }

  // "ID = a OR b = ID OR ...", the form of order-number lists.
  TRandomFilter KeyChain() {
    // One to six keys, duplicates possible; the oracle needs only membership.
    std::vector<int> Keys(static_cast<size_t>(Between(1, 6)));
    std::string Text;
    for (size_t I = 0; I < Keys.size(); ++I) {
      Keys[I] = Between(-5, 20);
      const std::string Term = Pick(2) ? "ID = " + Number(Keys[I]) : Number(Keys[I]) + " = ID";
      Text += (I ? " OR " : "") + Term;
    }
    // The chain comes back parenthesised, so it nests as one term inside AND, OR or NOT.
    return {"(" + Text + ")", [=](const TRow& R, const TOpts&) {
              return std::find(Keys.begin(), Keys.end(), R.ID) != Keys.end();
            }};
  }

  TRandomFilter Not(int Depth) {
    TRandomFilter Inner = Filter(Depth - 1);
    return {"NOT (" + Inner.Text + ")", [Inner](const TRow& R, const TOpts& O) { return !Inner.Holds(R, O); }};
  }

  TRandomFilter Chain(int Depth, bool IsAnd) {
    std::vector<TRandomFilter> Parts(static_cast<size_t>(Between(2, 4)));
    std::string Text;
    for (size_t I = 0; I < Parts.size(); ++I) {
      Parts[I] = Filter(Depth - 1);
      // A lowercase " or " checks that the parser reads keywords in any case.
      Text += (I ? (IsAnd ? " AND " : " or ") : "") + ("(" + Parts[I].Text + ")");
    }
    return {Text, [Parts, IsAnd](const TRow& R, const TOpts& O) {
              for (const TRandomFilter& Part : Parts)
                if (Part.Holds(R, O) != IsAnd) return !IsAnd;
              return IsAnd;
            }};
  }

  // Seeded once per test, so rows and filters repeat from run to run.
  std::mt19937 Random;
  const int BaseDay = filterdates::EncodeDayNumber(2012, 4, 28);
};

TEST(FilterDifferential, RandomFiltersKeepTheRowsOfAPlainEvaluator) {
  TGenerator Generator(20121);
  // The in-memory table gets the same columns and types as TRow, in the same order.
  testing::TFilterTestRows Table({{"ID", ftInteger}, {"AMT", ftFloat}, {"NAME", ftString}, {"FLAG", ftBoolean},
                                  {"D", ftDate}, {"DT", ftDateTime}, {"BIG", ftLargeint}});
  std::vector<TRow> Rows;
  for (int I = 0; I < 80; ++I) {
    Rows.push_back(Generator.Row());
    const TRow& R = Rows.back();
    Table.AddRow({Stored(R.ID), Stored(R.AMT), testing::StoredText(R.NAME), testing::StoredBool(R.FLAG),
                  Stored(R.D), Stored(R.DT), Stored(R.BIG)});
  }
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Table);
  for (int Round = 0; Round < 600; ++Round) {
    // Nesting depth 0 to 3.
    const TRandomFilter Filter = Generator.Filter(Generator.Between(0, 3));
    const TOpts Opts{Generator.Pick(2) == 1, Generator.Pick(2) == 1};
    TFilterOptions Options = 0;
    if (Opts.CaseInsensitive) Options |= foCaseInsensitive;
    if (!Opts.Partial) Options |= foNoPartialCompare;
    SCOPED_TRACE(Filter.Text + (Opts.CaseInsensitive ? " [ci]" : "") + (Opts.Partial ? "" : " [no partial]"));
    Parser.Parse(Filter.Text);
    std::string Got, Want;
    // One '1' or '0' per row, so a mismatch shows which row positions differ in a single message.
    for (size_t I = 0; I < Rows.size(); ++I) {
      Table.SetRow(I);
      Got += Parser.Evaluate(Options) ? '1' : '0';
      Want += Filter.Holds(Rows[I], Opts) ? '1' : '0';
    }
    // ASSERT ends the test at the first differing round, so the trace names that filter.
    ASSERT_EQ(Got, Want);
  }
}

// The same rows stored in a table, with a record of another table between
// each two. Each filter keeps the rows the plain evaluator keeps, in the
// dataset's order: one dataset ordered by a descending index on ID (key
// chains answered through it, bounds on D through the index on D, a NAME
// equal to a text through an index on NAME, other filters reading only
// their fields), one
// in physical order with an accept-all handler (every record read whole).
TEST(FilterDifferential, TablesKeepTheRowsOfAPlainEvaluatorInTheirOrder) {
  TGenerator Generator(20122);
  testing::TempFolder Dir;
  // N is an autoinc column, so N - 1 recovers the generation index of each row; "other" exists
  // only to hold records that interleave with "rows".
  const std::string File = testing::CreateDatabaseWith(
      Dir, {{"rows",
             {{"N", ftAutoInc, 0, 0}, {"ID", ftInteger, 0, 0}, {"AMT", ftFloat, 0, 0}, {"NAME", ftString, 20, 0},
              {"FLAG", ftBoolean, 0, 0}, {"D", ftDate, 0, 0}, {"DT", ftDateTime, 0, 0}, {"BIG", ftLargeint, 0, 0}},
             {{"ByID", tiDescending, {"ID"}},
              {"ByD", 0, {"D"}},
              {"ByNameCase", 0, {"NAME"}},
              {"ByName", tiCaseInsensitive, {"NAME"}}}},
            {"other", {{"X", ftInteger, 0, 0}}, {}}});
  // Two table objects on the same stored table: one reads through ByID, the other in physical
  // order.
  auto Indexed = testing::MakeTable(File, "rows", "Indexed");
  auto Scanned = testing::MakeTable(File, "rows", "Scanned");
  Indexed->SetIndexName("ByID");
  auto Other = testing::MakeTable(File, "other", "Other");
  Indexed->Open();
  Other->Open();
  std::vector<TRow> Rows;
  for (int I = 0; I < 80; ++I) {
    Rows.push_back(Generator.Row());
    const TRow& R = Rows.back();
    // The boolean is written as a 16-bit integer through SetData.
    const int16_t Flag = R.FLAG ? 1 : 0;
    Indexed->Append();
    Indexed->FieldByName("ID").SetData(&R.ID);
    Indexed->FieldByName("AMT").SetData(&R.AMT);
    Indexed->FieldByName("NAME").SetAsString(R.NAME);
    Indexed->FieldByName("FLAG").SetData(&Flag);
    Indexed->FieldByName("D").SetData(&R.D);
    Indexed->FieldByName("DT").SetData(&R.DT);
    Indexed->FieldByName("BIG").SetData(&R.BIG);
    Indexed->Post();
    // One "other" record follows each row, so the rows are not stored side by side.
    Other->Append();
    Other->FieldByName("X").SetAsInteger(I);
    Other->Post();
  }
  Indexed->Close();
  // Reopening before the walk reads ByID's order from the file.
  Indexed->Open();
  std::vector<int> IndexOrder;  // row numbers in the order of ByID
  for (Indexed->First(); !Indexed->Eof(); Indexed->Next())
    IndexOrder.push_back(Indexed->FieldByName("N").AsInteger() - 1);
  ASSERT_EQ(IndexOrder.size(), Rows.size());
  std::vector<int> PhysicalOrder(Rows.size());
  for (size_t I = 0; I < Rows.size(); ++I) PhysicalOrder[I] = int(I);
  // The handler leaves the accept flag untouched, so every record passes it.
  Scanned->OnFilterRecord = [](TDataSet&, bool&) {};
  Scanned->Open();
  Indexed->SetFiltered(true);
  Scanned->SetFiltered(true);

  ScopedClock Frozen(testing::FrozenMoment());
  auto Shown = [](TKelpTable& Table) {
    std::vector<int> Numbers;
    for (Table.First(); !Table.Eof(); Table.Next()) Numbers.push_back(Table.FieldByName("N").AsInteger() - 1);
    return Numbers;
  };
  for (int Round = 0; Round < 280; ++Round) {
    // Every fourth filter is a bare key chain, the form the index answers;
    // every fourth another one bounds D, which the index on D answers, and
    // every fourth another one holds "NAME = 'k'", which an index on NAME
    // answers (the one with case only for a filter with case).
    const TRandomFilter Filter = Round % 4 == 0   ? Generator.KeyChainFilter()
                                 : Round % 4 == 1 ? Generator.DateBoundsFilter()
                                 : Round % 4 == 2 ? Generator.NameKeyFilter()
                                                  : Generator.Filter(Generator.Between(0, 2));
    const TOpts Opts{Generator.Pick(2) == 1, Generator.Pick(2) == 1};
    TFilterOptions Options = 0;
    if (Opts.CaseInsensitive) Options |= foCaseInsensitive;
    if (!Opts.Partial) Options |= foNoPartialCompare;
    SCOPED_TRACE(Filter.Text + (Opts.CaseInsensitive ? " [ci]" : "") + (Opts.Partial ? "" : " [no partial]"));
    for (TKelpTable* Table : {Indexed.get(), Scanned.get()}) {
      std::vector<int> Want;
      // Want is built in each dataset's own order, so the comparison checks order as well as
      // membership.
      for (int Row : Table == Indexed.get() ? IndexOrder : PhysicalOrder)
        if (Filter.Holds(Rows[size_t(Row)], Opts)) Want.push_back(Row);
      // The filter is emptied before the options and new text are set.
      Table->SetFilter("");
      Table->SetFilterOptions(Options);
      Table->SetFilter(Filter.Text);
      ASSERT_EQ(Shown(*Table), Want) << Table->Name();
    }
  }
}

}  // namespace
}  // namespace quillo
