/*
 * Provides an in-memory TFilterFieldResolver for filter tests, plus helpers that turn values into
 * the raw bytes a row holds. Columns are fixed at construction, and each row added with AddRow
 * holds one byte string per column. SetRow picks which row FilterFieldData serves, and each read
 * it serves bumps a per-column counter that ReadsOf reports.
 */
#pragma once
// A small in-memory table for filter tests: named columns of any field type,
// rows of values in the stored form the filter reads, and a count of the reads
// of each field.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/filter/FilterDateTime.h"
#include "dbengine/filter/FilterFieldResolver.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/SameText.h"

namespace quillo::testing {

template <class T>
std::string Stored(T Value) {
  // Copies the value's bytes in host byte order, so the result is exactly sizeof(T) bytes long.
  std::string Bytes(sizeof(T), '\0');
  std::memcpy(Bytes.data(), &Value, sizeof(T));
  return Bytes;
}

inline std::string StoredText(std::string_view Text) { return std::string(Text) + '\0'; }
inline std::string StoredBool(bool Value) { return Stored<int16_t>(Value ? 1 : 0); }
inline std::string StoredDate(int Y, int M, int D) {
  return Stored<int32_t>(filterdates::EncodeDayNumber(Y, M, D));
}
// The day number times MSecsPerDay plus the encoded time of day, so one double holds both the date
// and the time.
inline double Stamp(int Y, int M, int D, int H = 0, int N = 0, int S = 0, int MS = 0) {
  return static_cast<double>(filterdates::EncodeDayNumber(Y, M, D)) *
             static_cast<double>(MSecsPerDay) +
         filterdates::EncodeTimeOfDay(H, N, S, MS);
}

struct TTestColumn {
  std::string Name;
  TFieldType Type;
};

class TFilterTestRows : public TFilterFieldResolver {
 public:
  explicit TFilterTestRows(std::vector<TTestColumn> Columns) : Columns(std::move(Columns)) {
    // Uses this->Columns because the parameter, already moved from, shadows the member.
    Reads.assign(this->Columns.size(), 0);
  }

  void AddRow(std::vector<std::string> Values) { Rows.push_back(std::move(Values)); }
  void SetRow(size_t Index) { Current = Index; }
  size_t RowCount() const { return Rows.size(); }
  int ReadsOf(std::string_view Name) const {
    for (size_t I = 0; I < Columns.size(); ++I)
      if (Columns[I].Name == Name) return Reads[I];
    return -1;
  }

  TFilterField FilterFieldByName(std::string_view Name) override {
    for (size_t I = 0; I < Columns.size(); ++I) {
      // Names match case-insensitively, but the returned field carries the column's own spelling;
      // ReadsOf instead compares exactly and gives -1 for an unknown name.
      if (SameText(Columns[I].Name, Name)) {
        const TFieldType T = Columns[I].Type;
        return {Columns[I].Name, T, static_cast<int>(I), T >= ftBlob && T <= ftTypedBinary};
      }
    }
    DatabaseError("Field '" + std::string(Name) + "' not found");
  }

  std::string_view FilterFieldData(const TFilterField& Field) override {
    // Needs SetRow to have chosen an added row that has a value for this column; neither index is
    // checked.
    ++Reads[static_cast<size_t>(Field.FieldNo)];
    return Rows[Current][static_cast<size_t>(Field.FieldNo)];
  }

 private:
  std::vector<TTestColumn> Columns;
  std::vector<std::vector<std::string>> Rows;
  std::vector<int> Reads;
  size_t Current = 0;
};

// The frozen moment of the filter tests: 2026-05-06 10:20:30.
inline TDateTime FrozenMoment() { return EncodeDate(2026, 5, 6) + EncodeTime(10, 20, 30, 0); }

}  // namespace quillo::testing
