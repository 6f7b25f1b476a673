/*
 * Converts between TDateTime and a UTC QDateTime through TTimeStamp, whose Date counts 0001-01-01
 * as day 1 and whose Time is milliseconds since midnight.
 */
#include "app/QtText.h"

namespace quillo {
namespace {

const QDate kFirstDay(1, 1, 1);  // day 1 of a time stamp

}  // namespace

QDateTime ToQDateTime(TDateTime value) {
  TTimeStamp stamp;
  if (!TryDateTimeToTimeStamp(value, stamp)) return {};
  return QDateTime(kFirstDay.addDays(stamp.Date - 1), QTime::fromMSecsSinceStartOfDay(stamp.Time), Qt::UTC);
}

TDateTime FromQDateTime(const QDateTime& value) {
  // A local or offset value keeps its wall-clock date and time, relabelled as UTC, so no zone
  // shift is applied.
  const QDateTime utc = value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
  TTimeStamp stamp;
  // E.g. 0001-01-02 is one day after kFirstDay, so Date is 2.
  stamp.Date = static_cast<int32_t>(kFirstDay.daysTo(utc.date()) + 1);
  stamp.Time = utc.time().msecsSinceStartOfDay();
  TDateTime result = 0;
  TryTimeStampToDateTime(stamp, result);
  return result;
}

}  // namespace quillo
