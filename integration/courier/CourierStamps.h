#pragma once
// Date and time stamps of courier requests, taken from the program's clock
// at the moment of the call.
#include <string>

namespace quillo {

std::string CourierDateStamp();  // "yyyy-mm-dd"
std::string CourierTimeStamp();  // "yyyy-mm-dd hh:mm:ss", 24-hour clock

}  // namespace quillo
