#include "app/forms/ChineseNumerals.h"

#include <cmath>
#include <cstdio>

#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

constexpr const char* kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
// Nine integer places from the hundred millions down to the ones.
constexpr const char* kPlaces[] = {"亿", "千", "百", "十", "万", "千", "百", "十", ""};
constexpr int kTenThousands = 4;
constexpr std::string_view kZero = "零";

bool EndsWithZero(const std::string& s) { return s.ends_with(kZero); }

}  // namespace

std::string NumberToChineseNumerals(std::string_view number) {
  const double value = StrToFloat(number);
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%012.2f", std::fabs(value));
  // "#########.##": nine integer places, a point, two decimals.
  if (!std::isfinite(value) || length != 12)
    throw EConvertError("'" + std::string(number) + "' has more than nine integer digits");

  std::string reading;
  // Whether the ten-thousands group (千万 down to 万) holds a digit: only
  // then is 万 written (so 100000000 reads 一亿, not 一亿万).
  bool tenThousands = false;
  for (int i = 0; i < 9; ++i) {
    const int digit = text[i] - '0';
    if (i >= 1 && i <= kTenThousands && digit != 0) tenThousands = true;
    if (digit != 0) {
      reading += kDigits[digit];
      reading += kPlaces[i];
    } else if (i == kTenThousands && tenThousands) {
      // 万 is written for a zero digit too, and a zero before it moves behind it.
      const bool zeroBefore = EndsWithZero(reading);
      if (zeroBefore) reading.resize(reading.size() - kZero.size());
      reading += "万";
      if (zeroBefore) reading += kZero;
    } else if (!reading.empty() && !EndsWithZero(reading)) {
      reading += kZero;
    }
  }
  while (EndsWithZero(reading)) reading.resize(reading.size() - kZero.size());

  const int tenth = text[10] - '0', hundredth = text[11] - '0';
  if (tenth != 0) {
    reading += "点";
    reading += kDigits[tenth];
    if (hundredth != 0) reading += kDigits[hundredth];
  } else if (hundredth != 0) {
    reading += "点零";
    reading += kDigits[hundredth];
  }
  if (value < 0 && !reading.empty()) reading = "负" + reading;
  if (reading.starts_with("一十")) reading.erase(0, std::string_view("一").size());
  return reading;
}

}  // namespace quillo
