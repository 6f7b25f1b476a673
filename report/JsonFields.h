#pragma once
// Strict reading of one JSON object of a template or prepared report: every
// key must be there with the right type and range, and no other key may be.
// Errors name the object and the key.
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace quillo {

class TJsonFields {
 public:
  // Raises unless value is an object.
  TJsonFields(const nlohmann::json& value, std::string where, const std::string& key = {});

  const std::string& Where() const { return where_; }
  const nlohmann::json& Raw(const char* key);  // any type
  double Number(const char* key, double min, double max);
  // The same for a key that may be left out: fallback when absent.
  double Number(const char* key, double min, double max, double fallback);
  int Integer(const char* key, int min, int max);
  bool Bool(const char* key);
  std::string Text(const char* key);
  const nlohmann::json& Array(const char* key, size_t maxItems);
  const nlohmann::json& Object(const char* key);
  std::string Binary(const char* key);  // CBOR byte strings
  // Raises for a key nobody asked for.
  void CheckNoOtherKeys() const;
  [[noreturn]] void Fail(const std::string& key, const std::string& problem) const;

 private:
  const nlohmann::json& Get(const char* key);
  const nlohmann::json& value_;
  std::string where_;
  std::set<std::string> used_;
};

}  // namespace quillo
