#pragma once
// What the filter language needs from the dataset it filters: a field's type
// and position by name, and the field's value in the record under test. Table
// datasets and in-memory datasets implement this; the filter parser holds one.
#include <string>
#include <string_view>

#include "platform/data/FieldType.h"

namespace quillo {

struct TFilterField {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int FieldNo = 0;      // position in the dataset's field list, as the dataset counts it
  bool IsBlob = false;  // blob fields are read as text for each record
};

class TFilterFieldResolver {
 public:
  virtual ~TFilterFieldResolver() = default;

  // The field called Name, found as the dataset finds fields by name. When
  // there is none this raises the dataset's own "Field '%s' not found" error.
  virtual TFilterField FilterFieldByName(std::string_view Name) = 0;

  // The field's value in the record under test, in its stored form (native byte
  // order): texts and blobs as UTF-8 text (a NUL ends it early); Smallint
  // int16; Word uint16; Integer and AutoInc int32; Largeint int64; Float and
  // Currency double; Boolean any width, non-zero = true; Date int32 day number
  // (0001-01-01 = day 1); Time int32 milliseconds of the day; DateTime double
  // milliseconds (day number x 86 400 000 + milliseconds of the day). Missing
  // bytes read as zero. A filter may ask for the same field more than once per
  // record: the bytes must stay valid and unchanged until the next record is
  // tested.
  virtual std::string_view FilterFieldData(const TFilterField& Field) = 0;
};

}  // namespace quillo
