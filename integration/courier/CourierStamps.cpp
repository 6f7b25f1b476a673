/*
 * Each stamp reads Now() on its own, so two stamps of one request come from two clock readings.
 */
#include "integration/courier/CourierStamps.h"

#include "core/text/qmvfun.h"
#include "platform/text/DateTime.h"

namespace quillo {

std::string CourierDateStamp() { return DateToText(Now()); }

std::string CourierTimeStamp() { return DateTimeToText(Now()); }

}  // namespace quillo
