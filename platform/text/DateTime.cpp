/*
 * Converts between TDateTime values (the whole part counts days, the fraction is the time of day)
 * and calendar dates, time stamps, millisecond counts and text. Encoding goes through
 * DaysFromCivil to a time-stamp day and then subtracts DateDelta; decoding goes back through
 * TryDateTimeToTimeStamp and CivilFromDays. Formatting and parsing both read the one process-wide
 * TFormatSettings for separators, names and default formats, so a change to it affects every later
 * call. Now, and everything built on it, reads a replaceable clock, which tests can freeze with
 * ScopedClock.
 */
#include "platform/text/DateTime.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <sys/time.h>

#include "platform/text/ConvertError.h"

namespace quillo {
namespace {

constexpr int64_t kUnixEpochStampDay = 719163;  // time-stamp day of 1970-01-01

const char* const kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char* const kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonthNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};

// Local wall-clock time: a leap second (tm_sec 60) is held at 59 so TryEncodeTime accepts it, and
// microseconds are cut to whole milliseconds. If either encode fails, its part stays 0.
TDateTime SystemNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  TDateTime d = 0, t = 0;
  TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, d);
  TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                static_cast<int>(tv.tv_usec / 1000), t);
  return d + t;
}

// Holds the clock Now reads; an empty clock means the system time.
TClock& ClockSlot() {
  static TClock clock;
  return clock;
}

std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), '0');
  return s;
}

// Format letters are ASCII: lowered without the locale's table (a call per
// letter, several per value shown).
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

void AppendFormatted(std::string& out, std::string_view fmt, TDateTime value, int depth);

void AppendFormatted(std::string& out, std::string_view fmt, TDateTime value, int depth) {
  // Each c, t, ddddd or dddddd expands another format one level deeper; past depth 2 nothing is
  // written, so a settings format that names itself ends instead of recursing forever.
  if (depth > 2) return;  // a format that names itself through c, t or ddddd
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
  // afterHour is set only by h and cleared by every other letter but not by separators, so m or mm
  // right after an hour, as in "hh:mm", shows minutes; mmm and mmmm always show month names.
  bool afterHour = false;
  bool twelveHour = false;
  // A 12-hour clock applies when the format holds an AM/PM marker outside quoted text.
  for (size_t k = 0; k < fmt.size(); ++k) {
    // Quoted text is skipped so a marker inside quotes does not switch the clock; an unclosed
    // quote ends the search.
    if (fmt[k] == '"' || fmt[k] == '\'') {
      size_t end = fmt.find(fmt[k], k + 1);
      if (end == std::string_view::npos) break;
      k = end;
    } else if (EqualsNoCase(fmt.substr(k, 5), "am/pm") || EqualsNoCase(fmt.substr(k, 3), "a/p") ||
               EqualsNoCase(fmt.substr(k, 4), "ampm")) {
      twelveHour = true;
    }
  }
  size_t i = 0;
  // Consumes the run of one letter in either case and returns its length, e.g. "YYyy" gives 4.
  auto run = [&](char letter) {
    size_t n = 0;
    while (i + n < fmt.size() && AsciiLower(fmt[i + n]) == letter) ++n;
    i += n;
    return n;
  };
  while (i < fmt.size()) {
    char c = fmt[i];
    char lc = AsciiLower(c);
    if (c == '"' || c == '\'') {
      size_t end = fmt.find(c, i + 1);
      // An unclosed quote copies the rest of the format as literal text.
      if (end == std::string_view::npos) end = fmt.size();
      out.append(fmt.substr(i + 1, end - i - 1));
      i = end < fmt.size() ? end + 1 : end;
      continue;
    }
    switch (lc) {
      case 'y': {
        size_t n = run('y');
        // One or two y give the last two digits of the year; three or more give four digits.
        out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
        afterHour = false;
        break;
      }
      case 'm': {
        size_t n = run('m');
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(min) : Pad(min, 2);
        } else if (n == 1) {
          out += std::to_string(month);
        } else if (n == 2) {
          out += Pad(month, 2);
        } else if (n == 3) {
          out += kShortMonthNames[month - 1];
        } else {
          out += kLongMonthNames[month - 1];
        }
        afterHour = false;
        break;
      }
      case 'd': {
        size_t n = run('d');
        // DayOfWeek counts from 1 for Sunday, so dow indexes the name tables from 0.
        int dow = DayOfWeek(value) - 1;
        if (n == 1) out += std::to_string(day);
        else if (n == 2) out += Pad(day, 2);
        else if (n == 3) out += kShortDayNames[dow];
        else if (n == 4) out += kLongDayNames[dow];
        else if (n == 5) AppendFormatted(out, FormatSettings().ShortDateFormat, value, depth + 1);
        else AppendFormatted(out, FormatSettings().LongDateFormat, value, depth + 1);
        afterHour = false;
        break;
      }
      case 'h': {
        size_t n = run('h');
        int h = hour;
        if (twelveHour) {
          h = hour % 12;
          // With a marker, hour 0 shows 12 and hour 13 shows 1.
          if (h == 0) h = 12;
        }
        out += n == 1 ? std::to_string(h) : Pad(h, 2);
        afterHour = true;
        break;
      }
      case 'n': {
        size_t n = run('n');
        out += n == 1 ? std::to_string(min) : Pad(min, 2);
        afterHour = false;
        break;
      }
      case 's': {
        size_t n = run('s');
        out += n == 1 ? std::to_string(sec) : Pad(sec, 2);
        afterHour = false;
        break;
      }
      case 'z': {
        size_t n = run('z');
        // One or two z show milliseconds unpadded; three or more pad to three digits, e.g. 7 ms as
        // "007".
        out += n < 3 ? std::to_string(msec) : Pad(msec, 3);
        afterHour = false;
        break;
      }
      case 't': {
        size_t n = run('t');
        AppendFormatted(out, n == 1 ? FormatSettings().ShortTimeFormat : FormatSettings().LongTimeFormat,
                        value, depth + 1);
        afterHour = false;
        break;
      }
      case 'c': {
        // c is taken one letter at a time and shows the short date plus, unless the time is
        // exactly midnight, a space and the long time.
        ++i;
        AppendFormatted(out, FormatSettings().ShortDateFormat, value, depth + 1);
        if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
          out += ' ';
          AppendFormatted(out, FormatSettings().LongTimeFormat, value, depth + 1);
        }
        afterHour = false;
        break;
      }
      case 'a': {
        if (EqualsNoCase(fmt.substr(i, 5), "am/pm")) {
          // am/pm and a/p repeat the format's own letters, so their case is kept: "h AM/PM" at
          // hour 14 gives "2 PM".
          out += hour < 12 ? fmt.substr(i, 2) : fmt.substr(i + 3, 2);
          i += 5;
        } else if (EqualsNoCase(fmt.substr(i, 3), "a/p")) {
          out += hour < 12 ? fmt.substr(i, 1) : fmt.substr(i + 2, 1);
          i += 3;
        } else if (EqualsNoCase(fmt.substr(i, 4), "ampm")) {
          // ampm uses the settings' words instead.
          out += hour < 12 ? FormatSettings().TimeAMString : FormatSettings().TimePMString;
          i += 4;
        } else {
          // An a that begins no marker is copied as it stands.
          out += c;
          ++i;
        }
        break;
      }
      case '/':
        out += FormatSettings().DateSeparator;
        ++i;
        break;
      case ':':
        out += FormatSettings().TimeSeparator;
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
}

// A small scanner over the text being read as a date or time.
struct Scanner {
  std::string_view s;
  size_t pos = 0;
  // Only spaces count as blanks; every reader below skips them first, so parts may be separated by
  // any number of spaces.
  void SkipBlanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() const { return pos >= s.size(); }
  bool Char(char c) {
    SkipBlanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Up to maxDigits decimal digits; digits reports how many were read.
  bool Number(int& value, int& digits, int maxDigits = 4) {
    // Reading stops at maxDigits even if more digits follow: with 2, "123" reads 12 and leaves
    // "3".
    SkipBlanks();
    size_t start = pos;
    value = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) &&
           static_cast<int>(pos - start) < maxDigits) {
      value = value * 10 + (s[pos] - '0');
      ++pos;
    }
    digits = static_cast<int>(pos - start);
    return digits > 0;
  }
  bool Word(std::string_view w) {
    SkipBlanks();
    // An empty word never matches, so empty AM/PM strings in the settings are simply not
    // recognised.
    if (!w.empty() && EqualsNoCase(s.substr(pos, w.size()), w)) {
      pos += w.size();
      return true;
    }
    return false;
  }
};

int CurrentYear() {
  int y = 0, m = 0, d = 0;
  DecodeDate(Now(), y, m, d);
  return y;
}

bool ScanDate(Scanner& sc, TDateTime& result) {
  const TFormatSettings& fs = FormatSettings();
  // The order of the parts is the order of their first letters in the short format.
  std::string order;
  // With a short format "dd/mm/yyyy" the order becomes "dmy"; a format lacking any of the three
  // letters falls back to "ymd".
  for (char c : fs.ShortDateFormat) {
    char lc = AsciiLower(c);
    if ((lc == 'y' || lc == 'm' || lc == 'd') && order.find(lc) == std::string::npos) order += lc;
  }
  if (order.size() != 3) order = "ymd";
  int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  // Every failure puts the position back where it started, so a caller can try the same text as a
  // time.
  size_t save = sc.pos;
  if (!sc.Number(n[0], digits[0]) || !sc.Char(fs.DateSeparator) || !sc.Number(n[1], digits[1])) {
    sc.pos = save;
    return false;
  }
  int count = 2;
  size_t beforeThird = sc.pos;
  // A separator with no number after it is left unread, so "5/6/" fails later in TryStrToDate
  // because text remains.
  if (sc.Char(fs.DateSeparator)) {
    if (sc.Number(n[2], digits[2])) count = 3;
    else sc.pos = beforeThird;
  }
  int year = 0, month = 0, day = 0, yearDigits = 4;
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'y') {
        year = n[k];
        yearDigits = digits[k];
      } else if (order[k] == 'm') {
        month = n[k];
      } else {
        day = n[k];
      }
    }
  } else {
    // Two parts: month and day in the format's order, this year.
    year = CurrentYear();
    bool monthFirst = order.find('m') < order.find('d');
    month = monthFirst ? n[0] : n[1];
    day = monthFirst ? n[1] : n[0];
  }
  // Only a year given with one or two digits is moved into a century. It first takes the century
  // of (current year − window); then, if the window is positive and the year still lies before
  // that, it moves up one century, so it lands in the hundred years that start at current year −
  // window. A two-part date keeps yearDigits 4 and is not changed.
  if (yearDigits <= 2 && year <= 99) {
    int current = CurrentYear();
    int window = fs.TwoDigitYearCenturyWindow;
    year += (current - window) / 100 * 100;
    if (window > 0 && year < current - window) year += 100;
  }
  if (!TryEncodeDate(year, month, day, result)) {
    sc.pos = save;
    return false;
  }
  return true;
}

bool ScanTime(Scanner& sc, TDateTime& result) {
  const TFormatSettings& fs = FormatSettings();
  size_t save = sc.pos;
  int mark = 0;  // 1 = AM, 2 = PM
  auto scanMark = [&]() {
    // The settings' words are tried before the plain "AM" and "PM", in either case.
    if (sc.Word(fs.TimeAMString) || sc.Word("AM")) mark = 1;
    else if (sc.Word(fs.TimePMString) || sc.Word("PM")) mark = 2;
  };
  // A marker may come before the hour or, if none was found there, after the time.
  scanMark();
  int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
  if (!sc.Number(hour, digits, 2)) {
    sc.pos = save;
    return false;
  }
  bool hasMinutes = false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(min, digits, 2)) {
      sc.pos = save;
      return false;
    }
    hasMinutes = true;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(sec, digits, 2)) {
        sc.pos = save;
        return false;
      }
      if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, digits, 3)) {
        sc.pos = save;
        return false;
      }
    }
  }
  if (mark == 0) scanMark();
  // A bare number with neither minutes nor a marker is not a time, so "7" fails.
  if (!hasMinutes && mark == 0) {
    sc.pos = save;
    return false;
  }
  if (mark != 0) {
    // With a marker the hour must be 1 to 12: "12 AM" becomes 0, "12 PM" stays 12 and "2 PM"
    // becomes 14.
    if (hour < 1 || hour > 12) {
      sc.pos = save;
      return false;
    }
    if (hour == 12) hour = 0;
    if (mark == 2) hour += 12;
  }
  sc.SkipBlanks();
  if (!TryEncodeTime(hour, min, sec, msec, result)) {
    sc.pos = save;
    return false;
  }
  return true;
}

}  // namespace

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts years from March so that the leap day falls at the end of a year. Days are grouped in
  // 400-year eras of 146097 days, and negative years are floored into the era before. The result
  // is 0 for the day kUnixEpochStampDay stands for, since TryEncodeDate adds that constant to get
  // the time-stamp day.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  // Inverse of DaysFromCivil: rebuilds the era, the year of the era and the March-based day of the
  // year, then turns the March-based month back into 1 to 12, adding a year for January and
  // February.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // A TDateTime day is its time-stamp day minus DateDelta.
  int64_t stampDay = DaysFromCivil(year, month, day) + kUnixEpochStampDay;
  result = static_cast<TDateTime>(stampDay - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r = 0;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return false;
  // Milliseconds since midnight as a fraction of a day, e.g. 12:00 gives one half.
  result = (((hour * 60 + min) * 60 + sec) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r = 0;
  if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  TTimeStamp ts;
  // Values outside the time-stamp range decode as year, month and day 0.
  if (!TryDateTimeToTimeStamp(value, ts) || ts.Date <= 0) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(ts.Date - kUnixEpochStampDay, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  TTimeStamp ts;
  // An invalid value decodes as midnight.
  if (!TryDateTimeToTimeStamp(value, ts)) ts.Time = 0;
  int t = ts.Time;
  msec = t % 1000;
  t /= 1000;
  sec = t % 60;
  t /= 60;
  min = t % 60;
  hour = t / 60;
}

int DayOfWeek(TDateTime value) {
  TTimeStamp ts;
  // An invalid value reports 1.
  if (!TryDateTimeToTimeStamp(value, ts)) return 1;
  // Day 1 (0001-01-01) was a Monday.
  return static_cast<int>(ts.Date % 7) + 1;
}

bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp& result) {
  if (!std::isfinite(value)) return false;
  // Negative values keep the time as a positive fraction away from the whole day, so -1.25 is day
  // -1 at six hours; rounding the milliseconds up to a full day moves one day further from zero.
  double whole = std::trunc(value);
  if (whole + DateDelta < 1 || whole + DateDelta > MaxDateTimeStampDay) return false;
  int64_t date = static_cast<int64_t>(whole) + DateDelta;
  int64_t ms = std::llround(std::fabs(value - whole) * MSecsPerDay);
  if (ms >= MSecsPerDay) {
    ms -= MSecsPerDay;
    date += value < 0 ? -1 : 1;
  }
  if (date < 1 || date > MaxDateTimeStampDay) return false;
  result.Date = static_cast<int32_t>(date);
  result.Time = static_cast<int32_t>(ms);
  return true;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp ts;
  if (!TryDateTimeToTimeStamp(value, ts)) throw EConvertError("Invalid date/time value");
  return ts;
}

bool TryTimeStampToDateTime(const TTimeStamp& stamp, TDateTime& result) {
  if (stamp.Date < 1 || stamp.Date > MaxDateTimeStampDay || stamp.Time < 0 || stamp.Time >= MSecsPerDay)
    return false;
  double day = static_cast<double>(stamp.Date - DateDelta);
  double frac = static_cast<double>(stamp.Time) / MSecsPerDay;
  // Mirrors TryDateTimeToTimeStamp: for days before the zero day the time fraction is subtracted.
  result = day < 0 ? day - frac : day + frac;
  return true;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  TDateTime r = 0;
  if (!TryTimeStampToDateTime(stamp, r))
    throw EConvertError("'" + std::to_string(stamp.Date) + "." + std::to_string(stamp.Time) +
                        "' is not a valid timestamp");
  return r;
}

int CompareTimes(double leftMSecs, double rightMSecs) {
  // Differences smaller than kTimeTolerance in either direction compare equal.
  const double difference = leftMSecs - rightMSecs;
  if (difference >= kTimeTolerance) return 1;
  if (difference <= -kTimeTolerance) return -1;
  return 0;
}

double TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time;
}

bool TryMSecsToTimeStamp(double msecs, TTimeStamp& result) {
  if (!std::isfinite(msecs) || msecs < 0) return false;
  // Rounded to whole milliseconds first, then split into whole days and the rest; negative and
  // non-finite counts are rejected.
  double whole = std::round(msecs);
  double day = std::floor(whole / MSecsPerDay);
  if (day > MaxDateTimeStampDay) return false;
  result.Date = static_cast<int32_t>(day);
  result.Time = static_cast<int32_t>(whole - day * MSecsPerDay);
  return true;
}

TFormatSettings& FormatSettings() {
  // One process-wide settings object, read anew by every format and parse call.
  static TFormatSettings settings;
  return settings;
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  std::string out;
  AppendFormatted(out, format, value, 0);
  return out;
}

std::string DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

bool TryStrToDate(std::string_view text, TDateTime& result) {
  Scanner sc{text};
  if (!ScanDate(sc, result)) return false;
  // Trailing spaces are allowed; any other leftover text makes the parse fail.
  sc.SkipBlanks();
  return sc.AtEnd();
}

bool TryStrToTime(std::string_view text, TDateTime& result) {
  Scanner sc{text};
  if (!ScanTime(sc, result)) return false;
  sc.SkipBlanks();
  return sc.AtEnd();
}

bool TryStrToDateTime(std::string_view text, TDateTime& result) {
  Scanner sc{text};
  TDateTime date = 0, time = 0;
  // A date may be followed only by spaces or by a whole time; text that does not scan as a date at
  // all is tried as a time alone.
  if (ScanDate(sc, date)) {
    sc.SkipBlanks();
    if (!sc.AtEnd()) {
      if (!ScanTime(sc, time)) return false;
      sc.SkipBlanks();
      if (!sc.AtEnd()) return false;
    }
    // Joined the same way TryTimeStampToDateTime joins them, with the time subtracted before the
    // zero day.
    result = date < 0 ? date - time : date + time;
    return true;
  }
  return TryStrToTime(text, result);
}

TDateTime StrToDate(std::string_view text) {
  TDateTime r = 0;
  if (!TryStrToDate(text, r)) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  return r;
}

TDateTime StrToTime(std::string_view text) {
  TDateTime r = 0;
  if (!TryStrToTime(text, r)) throw EConvertError("'" + std::string(text) + "' is not a valid time");
  return r;
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime r = 0;
  if (!TryStrToDateTime(text, r))
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
  return r;
}

TDateTime Now() {
  const TClock& clock = ClockSlot();
  return clock ? clock() : SystemNow();
}

// trunc rather than floor keeps the day of a negative value, matching the signed encoding.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime n = Now();
  // fabs gives the time of day for negative values too, whose fraction is stored below the whole
  // day.
  return std::fabs(n - std::trunc(n));
}

void SetClock(TClock clock) { ClockSlot() = std::move(clock); }

// Freezes Now at one value for the scope.
ScopedClock::ScopedClock(TDateTime frozen) : ScopedClock(TClock([frozen] { return frozen; })) {}

// Saves the current clock and installs the new one; the destructor puts the saved one back, so
// nested scopes unwind in reverse order.
ScopedClock::ScopedClock(TClock clock) : previous_(ClockSlot()) { ClockSlot() = std::move(clock); }

ScopedClock::~ScopedClock() { ClockSlot() = std::move(previous_); }

}  // namespace quillo
