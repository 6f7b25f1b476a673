#pragma once
// Text and time between the program (UTF-8 std::string, TDateTime) and Qt.
#include <QDateTime>
#include <QString>
#include <string>

#include "platform/text/DateTime.h"

namespace quillo {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

// As a UTC date and time, so no time-zone shift touches the value; an
// invalid QDateTime for a value outside 0001-01-01..9999-12-31.
QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDateTime(const QDateTime& value);

}  // namespace quillo
