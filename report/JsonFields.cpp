/*
 * Reads typed values out of one JSON object and throws EReportError with a location text and the
 * key on any missing, mistyped or out-of-range value. Each successful lookup records its key, so
 * CheckNoOtherKeys, called after all reads, can reject any key the reader did not fetch.
 */
#include "report/JsonFields.h"

#include <cmath>

#include "report/ReportError.h"

namespace quillo {

TJsonFields::TJsonFields(const nlohmann::json& value, std::string where, const std::string& key)
    : value_(value), where_(std::move(where)) {
  // key names the field that held this object in the outer reader, for the message.
  if (!value.is_object()) throw EReportError(where_, key, "an object is expected");
}

void TJsonFields::Fail(const std::string& key, const std::string& problem) const {
  throw EReportError(where_, key, problem);
}

const nlohmann::json& TJsonFields::Get(const char* key) {
  auto it = value_.find(key);
  if (it == value_.end()) Fail(key, "missing");
  // Recorded only when found; a failed lookup throws before this line.
  used_.insert(key);
  return *it;
}

const nlohmann::json& TJsonFields::Raw(const char* key) { return Get(key); }

// The range is inclusive, and NaN or infinite values are refused. JSON integers are accepted and
// converted.
double TJsonFields::Number(const char* key, double min, double max) {
  const nlohmann::json& v = Get(key);
  if (!v.is_number()) Fail(key, "a number is expected");
  const double d = v.get<double>();
  if (!std::isfinite(d)) Fail(key, "number is not finite");
  if (d < min || d > max) Fail(key, "number out of range");
  return d;
}

double TJsonFields::Number(const char* key, double min, double max, double fallback) {
  // An absent key gives fallback and is not recorded as used. This is harmless, because
  // CheckNoOtherKeys only walks keys that are present.
  return value_.contains(key) ? Number(key, min, max) : fallback;
}

int TJsonFields::Integer(const char* key, int min, int max) {
  const nlohmann::json& v = Get(key);
  if (!v.is_number_integer()) Fail(key, "an integer is expected");
  // Unsigned values are compared against max only; signed values against both bounds. JSON numbers
  // with a fraction, such as 2.0, are not integers here.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(max) : (v.get<int64_t>() < min || v.get<int64_t>() > max))
    Fail(key, "number out of range");
  return int(v.get<int64_t>());
}

bool TJsonFields::Bool(const char* key) {
  const nlohmann::json& v = Get(key);
  if (!v.is_boolean()) Fail(key, "true or false is expected");
  return v.get<bool>();
}

std::string TJsonFields::Text(const char* key) {
  const nlohmann::json& v = Get(key);
  if (!v.is_string()) Fail(key, "a text is expected");
  return v.get<std::string>();
}

const nlohmann::json& TJsonFields::Array(const char* key, size_t maxItems) {
  const nlohmann::json& v = Get(key);
  if (!v.is_array()) Fail(key, "a list is expected");
  if (v.size() > maxItems) Fail(key, "more than " + std::to_string(maxItems) + " items");
  return v;
}

const nlohmann::json& TJsonFields::Object(const char* key) {
  const nlohmann::json& v = Get(key);
  if (!v.is_object()) Fail(key, "an object is expected");
  return v;
}

std::string TJsonFields::Binary(const char* key) {
  const nlohmann::json& v = Get(key);
  // Only a binary JSON value passes; its bytes are copied into a std::string.
  if (!v.is_binary()) Fail(key, "bytes are expected");
  const auto& bytes = v.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

void TJsonFields::CheckNoOtherKeys() const {
  // Fails on the first key, in the object's own order, that no reader call fetched.
  for (auto it = value_.begin(); it != value_.end(); ++it)
    if (!used_.count(it.key())) Fail(it.key(), "unknown key");
}

}  // namespace quillo
