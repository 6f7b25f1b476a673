/*
 * Checks the date-time library's conversions: encoding and decoding serial day numbers,
 * time-of-day fractions, the millisecond time-stamp forms used for storage, formatting with the
 * program's format letters, and reading date and time text. A serial value is a double whose whole
 * part counts days from the zero date and whose fraction is the time of day. Tests that depend on
 * today's date install a ScopedClock, which fixes Now, Date and Time until it goes out of scope
 * and then gives the system clock back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/ConvertError.h"
#include "platform/text/DateTime.h"

namespace quillo {
namespace {

TEST(DateTime, EncodesAndDecodesCalendarDates) {
  struct Case {
    int y, m, d;
    double serial;
  };
  // Serial 0 is 1899-12-30 and each whole unit is one day, so 1900-01-01 is 2 and 2000-02-29 is
  // 36526 + 59 = 36585. The cases cover the full range from year 1 to year 9999.
  for (Case c : {Case{1899, 12, 30, 0}, Case{1899, 12, 29, -1}, Case{1900, 1, 1, 2}, Case{2000, 1, 1, 36526},
                 Case{2000, 2, 29, 36585}, Case{2012, 5, 1, 41030}, Case{1, 1, 1, -693593},
                 Case{9999, 12, 31, 2958465}}) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    int y = 0, m = 0, d = 0;
    DecodeDate(c.serial, y, m, d);
    // Packing year, month and day into one integer compares all three in a single expectation.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  // Each date is invalid: 29 February in a non-leap year, month 13 or 0, year 0 or 10000, and day
  // 31 in a 30-day month. The Try form returns false instead of throwing.
  for (auto [y, m, d] : {std::tuple{2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2000, 4, 31}}) {
    TDateTime out = 0;
    EXPECT_FALSE(TryEncodeDate(y, m, d, out)) << y << "-" << m << "-" << d;
  }
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // a Saturday
}

TEST(DateTime, TimeOfDayRoundTripsToTheMillisecond) {
  TDateTime t = EncodeTime(23, 59, 59, 999);
  int h, n, s, z;
  DecodeTime(t, h, n, s, z);
  // 23:59:59.999 is the last millisecond of the day, and the packed value 235959999 shows that
  // decoding does not round it up into the next day.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // Before 1899-12-30 the fraction still counts forward from midnight.
  TDateTime before = -1.25;
  int y, m, d;
  DecodeDate(before, y, m, d);
  DecodeTime(before, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  // The fraction of -1.25 is a quarter of 24 hours, hour 6, on the day before the zero date.
  EXPECT_EQ(h, 6);
}

TEST(DateTime, TimeStampsMatchTheStoredForms) {
  TTimeStamp ts = DateTimeToTimeStamp(EncodeDate(2000, 1, 1));
  // Time stamps count day 1 as the first day of year 1, so this Date part is 730120, and
  // TimeStampToMSecs gives 730120 * 86400000 = 63082368000000.
  EXPECT_EQ(ts.Date, 730120);
  EXPECT_EQ(ts.Time, 0);
  EXPECT_EQ(TimeStampToMSecs(ts), 63082368000000.0);
  // The zero date sits at day DateDelta, 693594, which matches 59926521600000 / 86400000.
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, DateDelta);
  EXPECT_EQ(TimeStampToMSecs(DateTimeToTimeStamp(0)), 59926521600000.0);
  EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);

  TDateTime noon = EncodeDate(2012, 5, 1) + EncodeTime(12, 30, 15, 250);
  TTimeStamp back;
  // The round trip through milliseconds must reproduce the serial exactly, including the 250 ms.
  ASSERT_TRUE(TryMSecsToTimeStamp(TimeStampToMSecs(DateTimeToTimeStamp(noon)), back));
  EXPECT_EQ(TimeStampToDateTime(back), noon);

  TDateTime out;
  // Each stamp holds either a time outside 0 to 86399999 ms or a day outside 1 to 3652059, the day
  // number of 9999-12-31 (2958465 + 693594).
  for (TTimeStamp bad : {TTimeStamp{0, 0}, TTimeStamp{-1, 5}, TTimeStamp{86400000, 5}, TTimeStamp{0, 3652060}})
    EXPECT_FALSE(TryTimeStampToDateTime(bad, out));
  TTimeStamp ignored;
  // NaN, a value too large for the day count, and negative milliseconds are rejected rather than
  // converted.
  EXPECT_FALSE(TryDateTimeToTimeStamp(NAN, ignored));
  EXPECT_FALSE(TryDateTimeToTimeStamp(1e300, ignored));
  EXPECT_FALSE(TryMSecsToTimeStamp(-5, ignored));
}

TEST(DateTime, FormatsWithTheProgramsLetters) {
  TDateTime v = EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 7);
  struct Case {
    const char* format;
    const char* text;
  };
  // m and M mean minutes right after an hour letter and months elsewhere, so both case styles give
  // the same text. A slash prints as the '-' date separator, quoted text and bare digits are
  // literal, am/pm keeps its case while ampm prints upper case, and c gives the full date and
  // time.
  for (Case c : {Case{"yyyy-mm-dd", "2013-05-06"}, Case{"yyyymmdd", "20130506"},
                 Case{"yyyy-mm-dd hh:MM:ss", "2013-05-06 08:04:09"},
                 Case{"yyyy-MM-dd HH:mm:ss.zzz", "2013-05-06 08:04:09.007"},
                 Case{"yyyy-mm-dd 23:59:59", "2013-05-06 23:59:59"}, Case{"hh:nn:ss", "08:04:09"},
                 Case{"yy/m/d", "13-5-6"}, Case{"d mmm yyyy, dddd", "6 May 2013, Monday"},
                 Case{"h:nn am/pm", "8:04 am"}, Case{"'Sam' h", "Sam 8"}, Case{"hh ampm", "08 AM"}, Case{"'mm' \"dd\" mm", "mm dd 05"}, Case{"c", "2013-05-06 08:04:09"},
                 Case{"", ""}}) {
    EXPECT_EQ(FormatDateTime(c.format, v), c.text) << c.format;
  }
  EXPECT_EQ(DateTimeToStr(EncodeDate(2013, 5, 6)), "2013-05-06");  // midnight shows no time
  EXPECT_EQ(DateToStr(v), "2013-05-06");
  EXPECT_EQ(TimeToStr(v), "08:04:09");
  // With an am/pm marker, hour 12 shows as 12 pm.
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 0, 0, 0)), "12 pm");
}

TEST(DateTime, ReadsDateAndTimeTexts) {
  // The frozen clock supplies the year for text that gives only month and day, so '5-1' reads as 1
  // May 2026.
  ScopedClock clock(EncodeDate(2026, 3, 4) + EncodeTime(10, 0, 0, 0));
  struct Case {
    const char* text;
    double value;  // NAN: refused
  };
  const double d2012 = EncodeDate(2012, 5, 1);
  // Two-digit years become full years, 12 as 2012 and 80 as 1980. Surrounding spaces are ignored,
  // only '-' separates the parts, and trailing text or an impossible day rejects the whole text.
  for (Case c : {Case{"2012-05-01", d2012}, Case{" 2012-5-1 ", d2012}, Case{"12-5-1", d2012},
                 Case{"80-5-1", EncodeDate(1980, 5, 1)}, Case{"5-1", EncodeDate(2026, 5, 1)},
                 Case{"2012-02-30", NAN}, Case{"2012/05/01", NAN}, Case{"abc", NAN}, Case{"", NAN},
                 Case{"2012-05-01x", NAN}}) {
    TDateTime out = 0;
    bool ok = TryStrToDate(c.text, out);
    EXPECT_EQ(ok, !std::isnan(c.value)) << c.text;
    if (ok) {
      EXPECT_EQ(out, c.value) << c.text;
    }
  }
  // Digits after the seconds count milliseconds, so '.5' is 5 ms. The am/pm marker may come before
  // or after the time, 12 AM is midnight, and an hour above 12 with PM is refused.
  for (Case c : {Case{"08:04:09", EncodeTime(8, 4, 9, 0)}, Case{"8:04", EncodeTime(8, 4, 0, 0)},
                 Case{"23:59:59.5", EncodeTime(23, 59, 59, 5)}, Case{"12:00 AM", 0},
                 Case{"1:15 pm", EncodeTime(13, 15, 0, 0)}, Case{"PM 2:00", EncodeTime(14, 0, 0, 0)},
                 Case{"13:00 PM", NAN}, Case{"24:00", NAN}, Case{"8", NAN}, Case{"8:61", NAN}}) {
    TDateTime out = 0;
    bool ok = TryStrToTime(c.text, out);
    EXPECT_EQ(ok, !std::isnan(c.value)) << c.text;
    if (ok) {
      EXPECT_NEAR(out, c.value, 1e-12) << c.text;
    }
  }
  // StrToDateTime accepts a date, a time, or a date followed by a time, and throws EConvertError
  // when the part after the date is not a time.
  EXPECT_NEAR(StrToDateTime("2012-05-01 23:59:59"), d2012 + EncodeTime(23, 59, 59, 0), 1e-9);
  EXPECT_EQ(StrToDateTime("2012-05-01"), d2012);
  EXPECT_NEAR(StrToDateTime("10:30"), EncodeTime(10, 30, 0, 0), 1e-12);
  EXPECT_THROW(StrToDateTime("2012-05-01 xx"), EConvertError);
  try {
    StrToDate("31/12");
    FAIL();
  } catch (const EConvertError& e) {
    // The error message quotes the input text as given.
    EXPECT_STREQ(e.what(), "'31/12' is not a valid date");
  }
}

TEST(DateTime, ClockCanBeFrozenAndRestored) {
  const TDateTime frozen = EncodeDate(2020, 2, 29) + EncodeTime(18, 45, 0, 0);
  {
    ScopedClock clock(frozen);
    EXPECT_EQ(Now(), frozen);
    EXPECT_EQ(Date(), EncodeDate(2020, 2, 29));
    EXPECT_NEAR(Time(), EncodeTime(18, 45, 0, 0), 1e-9);
  }
  // The system clock is back: today lies well after the frozen day.
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

}  // namespace
}  // namespace quillo
