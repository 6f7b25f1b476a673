#pragma once
// Variant: the loosely typed value that field values, Locate keys and Lookup
// results travel in. Unassigned and Null are distinct; dates keep their kind
// so that they convert to text as dates.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/text/DateTime.h"

namespace quillo {

enum class TVarType { varEmpty, varNull, varBoolean, varInteger, varDouble, varDate, varString, varArray };

class Variant {
 public:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct DateValue {
    TDateTime value;
    bool operator==(const DateValue&) const = default;
  };

  Variant() = default;
  Variant(bool v) : data_(v) {}
  Variant(int v) : data_(int64_t(v)) {}
  Variant(int64_t v) : data_(v) {}
  Variant(double v) : data_(v) {}
  Variant(const char* v) : data_(std::string(v)) {}
  Variant(std::string v) : data_(std::move(v)) {}
  Variant(std::vector<Variant> items) : data_(std::move(items)) {}

  static Variant Null() { return FromData(NullTag{}); }
  static Variant FromDateTime(TDateTime v) { return FromData(DateValue{v}); }

  TVarType VarType() const;
  bool IsEmpty() const { return VarType() == TVarType::varEmpty; }
  bool IsNull() const { return VarType() == TVarType::varNull; }
  bool IsArray() const { return VarType() == TVarType::varArray; }
  // Empty or Null: what a field takes as "no value".
  bool IsClear() const { return IsEmpty() || IsNull(); }

  // Conversions; a value that cannot convert raises EConvertError, and Null or
  // Empty raise "Invalid variant type conversion" except for ToString ("").
  std::string ToString() const;
  int64_t ToInt64() const;
  double ToDouble() const;
  bool ToBool() const;
  TDateTime ToDateTime() const;

  const std::vector<Variant>& Items() const;  // the elements of an array; empty otherwise

  // Same kind and value; numbers of both kinds compare by value.
  bool operator==(const Variant& other) const;

 private:
  using Data = std::variant<std::monostate, NullTag, bool, int64_t, double, DateValue, std::string,
                            std::vector<Variant>>;
  static Variant FromData(Data d) {
    Variant v;
    v.data_ = std::move(d);
    return v;
  }
  Data data_;
};

// An array of values, as Locate takes for several key fields.
Variant VarArrayOf(std::vector<Variant> items);
// Text of a value, "" for Null and Empty.
std::string VarToStr(const Variant& v);

}  // namespace quillo
