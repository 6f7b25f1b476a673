/*
 * Implements Variant's kind query, its conversions and its equality over the std::variant it
 * holds. VarType maps the active alternative's index to TVarType, and every conversion switches on
 * that kind, so the order of Data's alternatives and of the enum must stay the same. Any kind
 * without a rule in a conversion ends in BadCast, which raises EConvertError.
 */
#include "platform/data/Variant.h"

#include <cmath>
#include <limits>

#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// Being [[noreturn]], a call here can end a switch branch that returns a value, so the conversions
// need no dummy return after it.
[[noreturn]] void BadCast() { throw EConvertError("Invalid variant type conversion"); }

}  // namespace

TVarType Variant::VarType() const {
  // Indices follow the order of Data's alternatives; index 7, the vector of Variants, is the only
  // one that reaches default.
  switch (data_.index()) {
    case 0: return TVarType::varEmpty;
    case 1: return TVarType::varNull;
    case 2: return TVarType::varBoolean;
    case 3: return TVarType::varInteger;
    case 4: return TVarType::varDouble;
    case 5: return TVarType::varDate;
    case 6: return TVarType::varString;
    default: return TVarType::varArray;
  }
}

std::string Variant::ToString() const {
  switch (VarType()) {
    case TVarType::varEmpty:
    case TVarType::varNull: return "";
    case TVarType::varBoolean: return std::get<bool>(data_) ? "True" : "False";
    case TVarType::varInteger: return IntToStr(std::get<int64_t>(data_));
    case TVarType::varDouble: return FloatToStr(std::get<double>(data_));
    case TVarType::varDate: return DateTimeToStr(std::get<DateValue>(data_).value);
    case TVarType::varString: return std::get<std::string>(data_);
    case TVarType::varArray: BadCast();
  }
  BadCast();
}

int64_t Variant::ToInt64() const {
  switch (VarType()) {
    case TVarType::varBoolean: return std::get<bool>(data_) ? -1 : 0;
    case TVarType::varInteger: return std::get<int64_t>(data_);
    case TVarType::varDouble:
    case TVarType::varDate: {
      double d = VarType() == TVarType::varDouble ? std::get<double>(data_) : std::get<DateValue>(data_).value;
      // For example 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
      double r = std::nearbyint(d);  // round half to even, as the platform rounds
      // The bound stays below the int64 limit of about 9.22e18, so the cast cannot overflow; NaN,
      // infinities and values such as 1e19 raise instead.
      if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) BadCast();
      return static_cast<int64_t>(r);
    }
    case TVarType::varString: {
      int64_t v = 0;
      // Integer text is tried first so that large whole numbers keep every digit; only text such
      // as "12.6" goes through a double.
      if (TryStrToInt64(std::get<std::string>(data_), v)) return v;
      double d = StrToFloat(std::get<std::string>(data_));
      // Going through the double path gives the same rounding and range check, so "12.6" yields
      // 13.
      return Variant(d).ToInt64();
    }
    default: BadCast();
  }
}

double Variant::ToDouble() const {
  switch (VarType()) {
    case TVarType::varBoolean: return std::get<bool>(data_) ? -1 : 0;
    case TVarType::varInteger: return static_cast<double>(std::get<int64_t>(data_));
    case TVarType::varDouble: return std::get<double>(data_);
    case TVarType::varDate: return std::get<DateValue>(data_).value;
    case TVarType::varString: return StrToFloat(std::get<std::string>(data_));
    default: BadCast();
  }
}

bool Variant::ToBool() const {
  switch (VarType()) {
    case TVarType::varBoolean: return std::get<bool>(data_);
    case TVarType::varInteger: return std::get<int64_t>(data_) != 0;
    case TVarType::varDouble: return std::get<double>(data_) != 0;
    case TVarType::varDate: return std::get<DateValue>(data_).value != 0;
    case TVarType::varString: {
      const std::string& s = std::get<std::string>(data_);
      std::string lower;
      // Folding case first makes "TRUE", "True" and "true" all match.
      for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "true") return true;
      if (lower == "false") return false;
      double d = 0;
      // Any other text is true when it reads as a nonzero number ("2" is true, "0.0" is false);
      // text that is no number raises.
      if (TryStrToFloat(s, d)) return d != 0;
      BadCast();
    }
    default: BadCast();
  }
}

TDateTime Variant::ToDateTime() const {
  switch (VarType()) {
    case TVarType::varDate: return std::get<DateValue>(data_).value;
    // An integer counts as a TDateTime value, so 1 gives 1.0; Boolean has no date rule and raises.
    case TVarType::varInteger: return static_cast<double>(std::get<int64_t>(data_));
    case TVarType::varDouble: return std::get<double>(data_);
    case TVarType::varString: return StrToDateTime(std::get<std::string>(data_));
    default: BadCast();
  }
}

const std::vector<Variant>& Variant::Items() const {
  // The static empty vector lets a non-array return a reference that stays valid.
  static const std::vector<Variant> kNone;
  if (auto p = std::get_if<std::vector<Variant>>(&data_)) return *p;
  return kNone;
}

bool Variant::operator==(const Variant& other) const {
  TVarType a = VarType(), b = other.VarType();
  bool aNum = a == TVarType::varInteger || a == TVarType::varDouble;
  bool bNum = b == TVarType::varInteger || b == TVarType::varDouble;
  // Only an integer and a double meet here, so Variant(1) == Variant(1.0) holds. Every other pair
  // compares through data_, which checks the alternative first: a date never equals a double of
  // the same value, while Null equals Null.
  if (aNum && bNum && a != b) return ToDouble() == other.ToDouble();
  return data_ == other.data_;
}

Variant VarArrayOf(std::vector<Variant> items) { return Variant(std::move(items)); }

std::string VarToStr(const Variant& v) { return v.ToString(); }

}  // namespace quillo
