// The date and time literal readers of the filter language, with the clock
// frozen at 2026-05-06 10:20:30 for the century window and GETDATE.
#include <gtest/gtest.h>

#include <optional>

#include "dbengine/filter/FilterDateLiterals.h"
#include "dbengine/filter/FilterParser.h"
#include "dbengine/support/FilterTestRows.h"

namespace quillo {
namespace {

using filterdates::EncodeDayNumber;
using filterdates::EncodeTimeOfDay;
using testing::Stamp;

constexpr int FrozenYear = 2026;

TEST(FilterDateLiterals, DayNumbersCountFromYearOne) {
  // Day 1 is 0001-01-01 and 0 marks a refused date, as 2/30 and 1900-02-29 show, since 1900 is no
  // leap year; 2000-02-29 is 730120 + 31 + 28 = 730179.
  EXPECT_EQ(EncodeDayNumber(1, 1, 1), 1);
  EXPECT_EQ(EncodeDayNumber(2000, 1, 1), 730120);
  EXPECT_EQ(EncodeDayNumber(1899, 12, 30), 693594);
  EXPECT_EQ(EncodeDayNumber(2012, 2, 30), 0);
  EXPECT_EQ(EncodeDayNumber(2000, 2, 29), 730179);
  EXPECT_EQ(EncodeDayNumber(1900, 2, 29), 0);
  const auto Date = filterdates::DecodeDayNumber(730120);
  EXPECT_EQ(Date.Year * 10000 + Date.Month * 100 + Date.Day, 20000101);
  // Stamp counts milliseconds on the same day scale: 730120 days × 86,400,000 ms =
  // 63,082,368,000,000.
  EXPECT_DOUBLE_EQ(Stamp(2000, 1, 1), 63082368000000.0);
}

TEST(FilterDateLiterals, MonthDayYearDates) {
  const struct {
    const char* Text;
    // No value means the reader must refuse the text; otherwise it is the day number the reader
    // must produce.
    std::optional<int> Day;
  } Cases[] = {
      {"5/6/30", EncodeDayNumber(2030, 5, 6)},
      {"5/6/80", EncodeDayNumber(1980, 5, 6)},
      {"5/6/76", EncodeDayNumber(1976, 5, 6)},
      {"5/6/75", EncodeDayNumber(2075, 5, 6)},
      {"5/1/12", EncodeDayNumber(2012, 5, 1)},
      {"5/1/2012", EncodeDayNumber(2012, 5, 1)},
      {" 5 / 1 / 2012 ", EncodeDayNumber(2012, 5, 1)},
      {"5/1/012", EncodeDayNumber(12, 5, 1)},
      {"12/31/9999", EncodeDayNumber(9999, 12, 31)},
      {"2/29/2012", EncodeDayNumber(2012, 2, 29)},
      {"2/30/2012", std::nullopt},
      {"13/1/2012", std::nullopt},
      {"5/1/0", EncodeDayNumber(2000, 5, 1)},
      {"5/1/0000", std::nullopt},
      {"5/1/12345", std::nullopt},
      {"5/1", std::nullopt},
      {"5-1-2012", std::nullopt},
      {"5/1/2012 x", std::nullopt},
      {"", std::nullopt},
  };
  // With the frozen year 2026, two-digit years fall in 1976 through 2075: 76 gives 1976 and 75
  // gives 2075. A single digit is windowed too, so 0 gives 2000, but three digits are taken as
  // written, so 012 is year 12. Year 0000, five digits, a missing year, dashes and trailing text
  // are refused, and spaces around the parts are allowed.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // Seeded with -1 so that a success which leaves Day unwritten fails the comparison.
    int Day = -1;
    EXPECT_EQ(TryParseDate(Case.Text, FrozenYear, Day), Case.Day.has_value());
    if (Case.Day) {
      EXPECT_EQ(Day, *Case.Day);
    }
  }
}

TEST(FilterDateLiterals, TimesWithAndWithoutMarks) {
  const struct {
    const char* Text;
    std::optional<int> MSecs;
  } Cases[] = {
      {"10:20", EncodeTimeOfDay(10, 20, 0, 0)},
      {"10:20:30", EncodeTimeOfDay(10, 20, 30, 0)},
      {"10:20:30.5", EncodeTimeOfDay(10, 20, 30, 5)},
      {"10:20:30.250", EncodeTimeOfDay(10, 20, 30, 250)},
      {"7", EncodeTimeOfDay(7, 0, 0, 0)},
      {"12 AM", 0},
      {"12:30 am", EncodeTimeOfDay(0, 30, 0, 0)},
      {"12:30 PM", EncodeTimeOfDay(12, 30, 0, 0)},
      {"1:05 pm", EncodeTimeOfDay(13, 5, 0, 0)},
      {"PM 1:00", EncodeTimeOfDay(13, 0, 0, 0)},
      {"23:59:59.999  ", EncodeTimeOfDay(23, 59, 59, 999)},
      {"13:00 PM", std::nullopt},
      {"0:10 AM", std::nullopt},
      {"24:00", std::nullopt},
      {"10:60", std::nullopt},
      {"10:20:30.1000", std::nullopt},
      {"10:", std::nullopt},
      {"AM", std::nullopt},
      {"10:20 AM PM", std::nullopt},
  };
  // AM or PM may stand before or after the time. With a mark the hour must be 1 to 12: 12 AM is
  // midnight, 12 PM is noon and 1:05 pm is 13:05. The digits after the point are read as a count,
  // so .5 equals a fourth argument of 5, not 500, and four digits are refused. An hour alone is a
  // whole hour.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    int MSecs = -1;
    EXPECT_EQ(TryParseTime(Case.Text, MSecs), Case.MSecs.has_value());
    if (Case.MSecs) {
      EXPECT_EQ(MSecs, *Case.MSecs);
    }
  }
}

TEST(FilterDateLiterals, DateTimesOfBothReaders) {
  ScopedClock Frozen(testing::FrozenMoment());
  const struct {
    const char* Text;
    bool Engine;  // the engine's reader, else the locale's
    std::optional<double> Value;
  } Cases[] = {
      {"5/1/12 10:00", true, Stamp(2012, 5, 1, 10)},
      {"5/1/12 10:00 PM", true, Stamp(2012, 5, 1, 22)},
      {"5/1/12", true, Stamp(2012, 5, 1)},
      {"10:00", true, Stamp(1, 1, 1, 10) - Stamp(1, 1, 1)},
      {"5/1/12 x", true, std::nullopt},
      {"2012-05-01", true, std::nullopt},
      {"2012-05-01", false, Stamp(2012, 5, 1)},
      {"2012-5-1 10:00:00", false, Stamp(2012, 5, 1, 10)},
      {"2012-05-01 23:59:59.999", false, Stamp(2012, 5, 1, 23, 59, 59, 999)},
      {"12-05-01", false, Stamp(2012, 5, 1)},
      {"05-01", false, Stamp(FrozenYear, 5, 1)},
      {"2012-02-30", false, std::nullopt},
      {"2012-05-01 25:00", false, std::nullopt},
      {"5/1/12", false, std::nullopt},
  };
  // The engine's reader takes month/day/year with an optional time and refuses ISO dashes. The
  // locale's reader takes year-month-day, reads 12-05-01 as 2012, fills a missing year from the
  // frozen clock (05-01 is 2026-05-01) and refuses the slash form. A time alone yields only its
  // offset into day 1: 10:00 is 36,000,000 ms.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    double Value = -1;
    const bool Read = Case.Engine ? TryParseDateTime(Case.Text, FrozenYear, Value)
                                  : TryLocaleTextToDateTime(Case.Text, Value);
    EXPECT_EQ(Read, Case.Value.has_value());
    if (Case.Value) {
      EXPECT_DOUBLE_EQ(Value, *Case.Value);
    }
  }
  // Text that either reader takes counts as a literal, so both the ISO and the slash form pass.
  EXPECT_TRUE(IsDateTimeLiteral("2012-05-01", FrozenYear));
  EXPECT_TRUE(IsDateTimeLiteral("5/1/12", FrozenYear));
  EXPECT_FALSE(IsDateTimeLiteral("abc", FrozenYear));
  EXPECT_FALSE(IsDateTimeLiteral("", FrozenYear));
}

// The literal of a comparison with a Date field, read with the frozen clock.
TEST(FilterDateLiterals, FilterLiteralsUseTheInjectedClock) {
  // D holds 2030-05-06 and DT holds a moment half a second before the frozen 10:20:30. DT
  // therefore equals GETDATE() under the one-second equality, and '05-06' reads as 2026-05-06 at
  // midnight.
  testing::TFilterTestRows Rows({{"D", ftDate}, {"DT", ftDateTime}});
  Rows.AddRow({testing::StoredDate(2030, 5, 6), testing::Stored<double>(Stamp(2026, 5, 6, 10, 20, 29, 500))});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  for (const char* Filter : {"D = '5/6/30'", "D = '2030-05-06'", "D = '30-05-06'", "DT = GETDATE()",
                             "DT >= '05-06'", "D > GETDATE()", "DT < GETDATE() + 1"}) {
    SCOPED_TRACE(Filter);
    Parser.Parse(Filter);
    EXPECT_TRUE(Parser.Evaluate({}));
  }
  // Another frozen moment moves the window: in 2090, 5/6/30 is 2130.
  ScopedClock Frozen2090(EncodeDate(2090, 1, 1));
  TFilterParser Later(Rows);
  Later.Parse("D = '5/6/30'");
  EXPECT_FALSE(Later.Evaluate({}));
  // A four-digit year bypasses the window and still matches D.
  Later.Parse("D = '5/6/2030'");
  EXPECT_TRUE(Later.Evaluate({}));
}

}  // namespace
}  // namespace quillo
