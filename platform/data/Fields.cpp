/*
 * Implements the field classes, each converting between its typed accessors and the native bytes
 * that TDataSet::GetFieldData and SetFieldData move for the current record. Reads go through
 * GetData, which raises a database error when the field has no dataset. Writes go through SetData,
 * which first checks that the dataset's state allows writing. The base TField raises an access
 * error for every conversion a subclass does not override, so a field only answers the types it
 * handles. Blob and memo fields use the dataset's blob streams instead of native slots, and
 * TFields and TFieldDefs keep names unique without regard to case.
 */
#include "platform/data/Fields.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/text/ConvertError.h"
#include "platform/data/DataSet.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/NumberText.h"
#include "platform/text/SameText.h"
#include "platform/files/Stream.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Only the first "%s" is replaced; a message without one comes back unchanged.
std::string Quoted(std::string_view message, std::string_view name) {
  std::string s(message);
  auto p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, name);
  return s;
}

// Only the empty string counts as empty, so text of spaces goes on to the number parser.
bool IsEmptyText(std::string_view s) { return s.empty(); }

}  // namespace

// Text types reserve one byte past Size for the terminating NUL, so Size 20 gives 21 bytes.
int FieldDataSize(TFieldType type, int size) {
  switch (type) {
    case ftString:
    case ftFixedChar: return size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo: return 0;
    default: return -1;
  }
}

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case ftString: return "String";
    case ftSmallint: return "SmallInt";
    case ftInteger: return "Integer";
    case ftWord: return "Word";
    case ftBoolean: return "Boolean";
    case ftFloat: return "Float";
    case ftCurrency: return "Currency";
    case ftDate: return "Date";
    case ftTime: return "Time";
    case ftDateTime: return "DateTime";
    case ftAutoInc: return "AutoInc";
    case ftBlob: return "Blob";
    case ftMemo: return "Memo";
    case ftGraphic: return "Graphic";
    case ftFmtMemo: return "FmtMemo";
    case ftFixedChar: return "FixedChar";
    case ftLargeint: return "LargeInt";
    default: return "Unknown";
  }
}

// ---- TField ----

TField::TField(TFieldType type, std::string fieldName, int size)
    : fieldName_(std::move(fieldName)), dataType_(type), size_(size) {}

TField::~TField() = default;

// Name, size and kind shape the record layout, so each setter asks the dataset to refuse the
// change while it is open; a field with no dataset takes any value.
void TField::SetFieldName(std::string name) {
  if (dataSet_) dataSet_->CheckInactive();
  fieldName_ = std::move(name);
}

void TField::SetSize(int size) {
  if (dataSet_) dataSet_->CheckInactive();
  size_ = size;
}

void TField::SetFieldKind(TFieldKind kind) {
  if (dataSet_) dataSet_->CheckInactive();
  kind_ = kind;
}

// Linear search of the dataset's list, so the cost grows with the field count; -1 when there is no
// dataset or the field is not listed.
int TField::Index() const {
  if (!dataSet_) return -1;
  int i = 0;
  for (const auto& f : dataSet_->Fields()) {
    if (f.get() == this) return i;
    ++i;
  }
  return -1;
}

// An explicit width of 0 or more wins; otherwise a default by type, e.g. a string of Size 30 shows
// 30 characters and a DateTime 19.
int TField::DisplayWidth() const {
  if (displayWidth_ >= 0) return displayWidth_;
  switch (dataType_) {
    case ftString:
    case ftFixedChar: return size_;
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftInteger:
    case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 19;
    default: return 10;
  }
}

// Every read and write goes through here, so a field with no dataset raises instead of
// dereferencing null.
TDataSet& TField::CheckedDataSet() const {
  if (!dataSet_) DatabaseError(Quoted("Field '%s' has no dataset", DisplayName()));
  return *dataSet_;
}

// The const_cast is needed because the dataset's accessor takes a non-const field.
bool TField::GetData(void* buffer) const {
  return CheckedDataSet().GetFieldData(const_cast<TField*>(this), buffer);
}

// Calculated fields may be written while the dataset computes them or in an edit-like state. Data
// fields are refused during calculation and otherwise need an edit-like state. ReadOnly blocks
// them only in Edit and Insert, so SetKey, Filter and NewValue can still write a read-only field.
void TField::CheckCanWrite() const {
  TDataSet& ds = CheckedDataSet();
  TDataSetState s = ds.State();
  bool calcState = s == dsCalcFields || s == dsInternalCalc;
  if (Calculated()) {
    if (!(calcState || s == dsEdit || s == dsInsert || s == dsSetKey || s == dsFilter || s == dsNewValue))
      DatabaseError("Dataset not in edit or insert mode", ds.Name());
    return;
  }
  if (calcState) DatabaseError(Quoted("Field '%s' cannot be modified", DisplayName()));
  if (!(s == dsEdit || s == dsInsert || s == dsSetKey || s == dsFilter || s == dsNewValue))
    DatabaseError("Dataset not in edit or insert mode", ds.Name());
  if (ReadOnly && (s == dsEdit || s == dsInsert))
    DatabaseError(Quoted("Field '%s' cannot be modified", DisplayName()));
}

// dataSet_ is non-null here because CheckCanWrite has already passed through CheckedDataSet.
void TField::SetData(const void* buffer) {
  CheckCanWrite();
  dataSet_->SetFieldData(this, buffer);
}

// A field is null exactly when the dataset reports no data for it.
bool TField::IsNull() const { return !GetData(nullptr); }

void TField::AccessError(const char* typeName) const {
  DatabaseError("Cannot access field '" + DisplayName() + "' as type " + typeName);
}

void TField::RangeError(double value, double min, double max) const {
  DatabaseError(FloatToStr(value) + " is not a valid value for field '" + DisplayName() +
                "'. The allowed range is " + FloatToStr(min) + " to " + FloatToStr(max));
}

// Each base accessor ends in a [[noreturn]] helper, so none needs a return statement; subclasses
// override only the conversions their type supports.
std::string TField::AsString() const { AccessError("String"); }
void TField::SetAsString(std::string_view) { AccessError("String"); }
int32_t TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int32_t) { AccessError("Integer"); }
int64_t TField::AsLargeInt() const { AccessError("LargeInt"); }
void TField::SetAsLargeInt(int64_t) { AccessError("LargeInt"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
TDateTime TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("DateTime"); }
Variant TField::Value() const { AccessError("Variant"); }
void TField::SetValue(const Variant&) { AccessError("Variant"); }

// ---- TStringField ----

TStringField::TStringField(std::string fieldName, int size, TFieldType type)
    : TField(type, std::move(fieldName), size) {}

std::string TStringField::AsString() const {
  // Most slots fit on the stack: the result is then the only allocation.
  const auto size = static_cast<size_t>(DataSize());
  char small[256];
  std::string large;
  char* buf = small;
  // DataSize is Size + 1, so strings of up to 255 bytes use the stack buffer and longer ones get a
  // heap buffer of exact size.
  if (size > sizeof small) {
    large.resize(size);
    buf = large.data();
  }
  // A null field gives the same empty string as an empty value.
  if (!GetData(buf)) return {};
  // strnlen bounds the scan to the slot, so a slot with no NUL still stops at DataSize bytes
  // before conversion to UTF-8.
  return GbkToUtf8(std::string_view(buf, strnlen(buf, size)));
}

void TStringField::SetAsString(std::string_view value) {
  // Utf8ToGbkLimited is given Size as its limit, and the result is padded with NULs or cut to
  // exactly DataSize. For example, Size 5 and "abc" give "abc" plus three NULs, so the dataset
  // always receives a full slot.
  std::string gbk = Utf8ToGbkLimited(value, static_cast<size_t>(Size()));
  gbk.resize(static_cast<size_t>(DataSize()), '\0');
  SetData(gbk.data());
}

// Numeric and date conversions parse or format the UTF-8 text, so text they cannot handle fails as
// the text functions do.
int32_t TStringField::AsInteger() const { return StrToInt(AsString()); }
void TStringField::SetAsInteger(int32_t value) { SetAsString(IntToStr(value)); }
int64_t TStringField::AsLargeInt() const { return StrToInt64(AsString()); }
void TStringField::SetAsLargeInt(int64_t value) { SetAsString(IntToStr(value)); }
double TStringField::AsFloat() const { return StrToFloat(AsString()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

// Only the first character counts: "yes" and "True" give true, while "1", "" and a null field give
// false.
bool TStringField::AsBoolean() const {
  std::string s = AsString();
  return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }
TDateTime TStringField::AsDateTime() const { return StrToDateTime(AsString()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

// IsNull is asked first so a null field and a stored empty string stay apart.
Variant TStringField::Value() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsString());
}

// Any Variant that is not clear is stored through its text form.
void TStringField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsString(value.ToString());
}

// ---- TIntegerField ----

TIntegerField::TIntegerField(std::string fieldName, TFieldType type) : TField(type, std::move(fieldName)) {}

// Together with MaxValue this gives the range that fits the native slot: Smallint -32768..32767,
// Word 0..65535, and the full 32-bit range for Integer and AutoInc.
int64_t TIntegerField::MinValue() const {
  switch (DataType()) {
    case ftSmallint: return std::numeric_limits<int16_t>::min();
    case ftWord: return 0;
    default: return std::numeric_limits<int32_t>::min();
  }
}

int64_t TIntegerField::MaxValue() const {
  switch (DataType()) {
    case ftSmallint: return std::numeric_limits<int16_t>::max();
    case ftWord: return std::numeric_limits<uint16_t>::max();
    default: return std::numeric_limits<int32_t>::max();
  }
}

// The 4-byte buffer covers the widest slot. 16-bit types fill only the first two bytes, read as
// signed for Smallint and unsigned for Word. value is zeroed first so a null field reads as 0.
bool TIntegerField::Read(int64_t& value) const {
  uint8_t buf[4] = {0, 0, 0, 0};
  value = 0;
  if (!GetData(buf)) return false;
  switch (DataType()) {
    case ftSmallint: {
      int16_t v;
      std::memcpy(&v, buf, 2);
      value = v;
      break;
    }
    case ftWord: {
      uint16_t v;
      std::memcpy(&v, buf, 2);
      value = v;
      break;
    }
    default: {
      int32_t v;
      std::memcpy(&v, buf, 4);
      value = v;
      break;
    }
  }
  return true;
}

// A null field gives empty text rather than "0".
std::string TIntegerField::AsString() const {
  int64_t v = 0;
  return Read(v) ? IntToStr(v) : std::string();
}

// Non-empty text goes through SetAsLargeInt, so the range check still applies.
void TIntegerField::SetAsString(std::string_view value) {
  if (IsEmptyText(value)) Clear();
  else SetAsLargeInt(StrToInt64(value));
}

// The cast loses nothing because Read only yields 16- or 32-bit values.
int32_t TIntegerField::AsInteger() const { return static_cast<int32_t>(AsLargeInt()); }
void TIntegerField::SetAsInteger(int32_t value) { SetAsLargeInt(value); }

int64_t TIntegerField::AsLargeInt() const {
  int64_t v = 0;
  Read(v);
  return v;
}

// Out-of-range values raise before anything is written, so 70000 into a Smallint leaves the record
// untouched; values in range are narrowed to the slot width.
void TIntegerField::SetAsLargeInt(int64_t value) {
  if (value < MinValue() || value > MaxValue())
    RangeError(static_cast<double>(value), static_cast<double>(MinValue()), static_cast<double>(MaxValue()));
  uint8_t buf[4];
  if (DataType() == ftSmallint) {
    int16_t v = static_cast<int16_t>(value);
    std::memcpy(buf, &v, 2);
  } else if (DataType() == ftWord) {
    uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(buf, &v, 2);
  } else {
    int32_t v = static_cast<int32_t>(value);
    std::memcpy(buf, &v, 4);
  }
  SetData(buf);
}

double TIntegerField::AsFloat() const { return static_cast<double>(AsLargeInt()); }

// Rounding uses the current rounding mode (half to even by default, so 2.5 gives 2). The rounded
// value is range-checked, which also rejects NaN and infinity before the integer cast.
void TIntegerField::SetAsFloat(double value) {
  double r = std::nearbyint(value);
  if (!std::isfinite(r) || r < static_cast<double>(MinValue()) || r > static_cast<double>(MaxValue()))
    RangeError(value, static_cast<double>(MinValue()), static_cast<double>(MaxValue()));
  SetAsLargeInt(static_cast<int64_t>(r));
}

Variant TIntegerField::Value() const {
  int64_t v = 0;
  // Null only when the dataset has no data; otherwise the value widened to 64 bits.
  if (!Read(v)) return Variant::Null();
  return Variant(v);
}

void TIntegerField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsLargeInt(value.ToInt64());
}

// ---- TLargeintField ----

TLargeintField::TLargeintField(std::string fieldName) : TField(ftLargeint, std::move(fieldName)) {}

// A null field leaves v at 0.
int64_t TLargeintField::AsLargeInt() const {
  int64_t v = 0;
  GetData(&v);
  return v;
}

void TLargeintField::SetAsLargeInt(int64_t value) { SetData(&value); }

std::string TLargeintField::AsString() const {
  int64_t v = 0;
  return GetData(&v) ? IntToStr(v) : std::string();
}

void TLargeintField::SetAsString(std::string_view value) {
  if (IsEmptyText(value)) Clear();
  else SetAsLargeInt(StrToInt64(value));
}

// Values beyond 32 bits raise rather than wrap.
int32_t TLargeintField::AsInteger() const {
  int64_t v = AsLargeInt();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    RangeError(static_cast<double>(v), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(v);
}

void TLargeintField::SetAsInteger(int32_t value) { SetAsLargeInt(value); }
double TLargeintField::AsFloat() const { return static_cast<double>(AsLargeInt()); }

// The ±9.2e18 bound lies just inside the int64 range of about ±9.223e18, so the cast after the
// check cannot overflow.
void TLargeintField::SetAsFloat(double value) {
  double r = std::nearbyint(value);
  if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) RangeError(value, -9.2e18, 9.2e18);
  SetAsLargeInt(static_cast<int64_t>(r));
}

Variant TLargeintField::Value() const {
  int64_t v = 0;
  if (!GetData(&v)) return Variant::Null();
  return Variant(v);
}

void TLargeintField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsLargeInt(value.ToInt64());
}

// ---- TFloatField ----

TFloatField::TFloatField(std::string fieldName, TFieldType type) : TField(type, std::move(fieldName)) {}

// A null field reads as 0.
double TFloatField::AsFloat() const {
  double v = 0;
  GetData(&v);
  return v;
}

// NaN and infinities are refused; any other double is stored unchanged.
void TFloatField::SetAsFloat(double value) {
  if (!std::isfinite(value)) DatabaseError("'" + FloatToStr(value) + "' is not a valid value for field '" +
                                           DisplayName() + "'");
  SetData(&value);
}

std::string TFloatField::AsString() const {
  double v = 0;
  return GetData(&v) ? FloatToStr(v) : std::string();
}

void TFloatField::SetAsString(std::string_view value) {
  if (IsEmptyText(value)) Clear();
  else SetAsFloat(StrToFloat(value));
}

// Written as a negated range test so that NaN, for which every comparison is false, also raises.
int32_t TFloatField::AsInteger() const {
  double r = std::nearbyint(AsFloat());
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    RangeError(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(r);
}

void TFloatField::SetAsInteger(int32_t value) { SetAsFloat(value); }

int64_t TFloatField::AsLargeInt() const {
  double r = std::nearbyint(AsFloat());
  if (!(r >= -9.2e18 && r <= 9.2e18)) RangeError(r, -9.2e18, 9.2e18);
  return static_cast<int64_t>(r);
}

// The conversion to double rounds integers beyond 2^53, e.g. 2^53 + 1 is stored as 2^53.
void TFloatField::SetAsLargeInt(int64_t value) { SetAsFloat(static_cast<double>(value)); }

Variant TFloatField::Value() const {
  double v = 0;
  if (!GetData(&v)) return Variant::Null();
  return Variant(v);
}

void TFloatField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsFloat(value.ToDouble());
}

// ---- TBooleanField ----

TBooleanField::TBooleanField(std::string fieldName) : TField(ftBoolean, std::move(fieldName)) {}

// Any non-zero 16-bit value means true; a null field reads false.
bool TBooleanField::AsBoolean() const {
  uint16_t v = 0;
  GetData(&v);
  return v != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  uint16_t v = value ? 1 : 0;
  SetData(&v);
}

std::string TBooleanField::AsString() const {
  uint16_t v = 0;
  if (!GetData(&v)) return {};
  return v != 0 ? "True" : "False";
}

void TBooleanField::SetAsString(std::string_view value) {
  if (value.empty()) {
    Clear();
    return;
  }
  // A value longer than the word can never match, so "trueish" is refused while "t", "TR" and
  // "fAlSe" are accepted; "True" is tried first.
  auto isPrefixOf = [&](std::string_view word) {
    return value.size() <= word.size() && SameText(word.substr(0, value.size()), value);
  };
  if (isPrefixOf("True")) SetAsBoolean(true);
  else if (isPrefixOf("False")) SetAsBoolean(false);
  else DatabaseError("'" + std::string(value) + "' is not a valid boolean value for field '" + DisplayName() + "'");
}

Variant TBooleanField::Value() const {
  uint16_t v = 0;
  if (!GetData(&v)) return Variant::Null();
  return Variant(v != 0);
}

void TBooleanField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsBoolean(value.ToBool());
}

// ---- TDateTimeField ----

TDateTimeField::TDateTimeField(std::string fieldName, TFieldType type) : TField(type, std::move(fieldName)) {}

// The native form takes up to 8 bytes. DataConvert with false turns it into a TDateTime, and a
// null field gives 0.
TDateTime TDateTimeField::AsDateTime() const {
  uint8_t native[8] = {};
  if (!GetData(native)) return 0;
  TDateTime value = 0;
  CheckedDataSet().DataConvert(const_cast<TDateTimeField*>(this), native, &value, false);
  return value;
}

// DataConvert with true goes the other way, producing the native bytes the dataset stores.
void TDateTimeField::SetAsDateTime(TDateTime value) {
  uint8_t native[8] = {};
  CheckedDataSet().DataConvert(this, &value, native, true);
  SetData(native);
}

std::string TDateTimeField::AsString() const {
  if (IsNull()) return {};
  TDateTime v = AsDateTime();
  switch (DataType()) {
    case ftDate: return DateToStr(v);
    case ftTime: return TimeToStr(v);
    default: return DateTimeToStr(v);
  }
}

// Empty text clears the field; other text is parsed by the type's own format, so a Date field
// expects date-only text.
void TDateTimeField::SetAsString(std::string_view value) {
  if (value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate: SetAsDateTime(StrToDate(value)); break;
    case ftTime: SetAsDateTime(StrToTime(value)); break;
    default: SetAsDateTime(StrToDateTime(value)); break;
  }
}

double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

Variant TDateTimeField::Value() const {
  if (IsNull()) return Variant::Null();
  return Variant::FromDateTime(AsDateTime());
}

void TDateTimeField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsDateTime(value.ToDateTime());
}

// ---- TBlobField / TMemoField ----

TBlobField::TBlobField(std::string fieldName, TFieldType type) : TField(type, std::move(fieldName)) {}

// Each call opens a fresh read stream and reads from position 0; when the dataset gives no stream
// the result is empty.
std::string TBlobField::AsBytes() const {
  TDataSet& ds = CheckedDataSet();
  auto stream = ds.CreateBlobStream(const_cast<TBlobField*>(this), TBlobStreamMode::bmRead);
  if (!stream) return {};
  stream->SetPosition(0);
  return stream->ReadAll();
}

// The state is checked before a stream is created. The stream is truncated before writing so
// shorter data leaves no old tail, and empty input just empties the blob.
void TBlobField::SetAsBytes(std::string_view bytes) {
  CheckCanWrite();
  auto stream = CheckedDataSet().CreateBlobStream(this, TBlobStreamMode::bmWrite);
  // A write stream is required; without one the write fails with a general error.
  if (!stream) DatabaseError("General error");
  stream->SetSize(0);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// A read stream is opened just to ask its size; 0 when the dataset gives none.
int64_t TBlobField::BlobSize() const {
  auto stream = CheckedDataSet().CreateBlobStream(const_cast<TBlobField*>(this), TBlobStreamMode::bmRead);
  return stream ? stream->Size() : 0;
}

void TBlobField::LoadFromStream(TStream& source) {
  // Rewinding means the whole source is copied, whatever its position before the call.
  source.SetPosition(0);
  SetAsBytes(source.ReadAll());
}

void TBlobField::SaveToStream(TStream& target) const { target.WriteString(AsBytes()); }

// Bytes pass with no text conversion.
std::string TBlobField::AsString() const { return AsBytes(); }
void TBlobField::SetAsString(std::string_view value) { SetAsBytes(value); }

Variant TBlobField::Value() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsString());
}

void TBlobField::SetValue(const Variant& value) {
  if (value.IsClear()) Clear();
  else SetAsString(value.ToString());
}

TMemoField::TMemoField(std::string fieldName, TFieldType type) : TBlobField(std::move(fieldName), type) {}

// Conversion happens only here, so AsBytes still gives the stored GBK bytes.
std::string TMemoField::AsString() const { return GbkToUtf8(AsBytes()); }
void TMemoField::SetAsString(std::string_view value) { SetAsBytes(Utf8ToGbk(value)); }

// ---- factory, TFields, TFieldDefs ----

std::unique_ptr<TField> CreateField(TFieldType type, std::string fieldName, int size) {
  // AutoInc shares TIntegerField's 32-bit handling; types without a case, such as ftBCD and
  // ftBytes, raise.
  switch (type) {
    case ftString:
    case ftFixedChar: return std::make_unique<TStringField>(std::move(fieldName), size, type);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return std::make_unique<TIntegerField>(std::move(fieldName), type);
    case ftLargeint: return std::make_unique<TLargeintField>(std::move(fieldName));
    case ftBoolean: return std::make_unique<TBooleanField>(std::move(fieldName));
    case ftFloat:
    case ftCurrency: return std::make_unique<TFloatField>(std::move(fieldName), type);
    case ftDate:
    case ftTime:
    case ftDateTime: return std::make_unique<TDateTimeField>(std::move(fieldName), type);
    case ftBlob:
    case ftGraphic: return std::make_unique<TBlobField>(std::move(fieldName), type);
    case ftMemo:
    case ftFmtMemo: return std::make_unique<TMemoField>(std::move(fieldName), type);
    default: DatabaseError(Quoted("Field '%s' is of an unknown type", fieldName));
  }
}

// A bad index raises a database error instead of reading past the vector.
TField& TFields::operator[](int index) const {
  if (index < 0 || index >= Count()) DatabaseError("Field index out of range");
  return *items_[static_cast<size_t>(index)];
}

// Returns the first case-insensitive match; Add refuses duplicates, so there is at most one.
TField* TFields::FindField(std::string_view name) const {
  for (const auto& f : items_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

// The dataset must be closed and the name new before the field is owned and linked. If either
// check raises, the unique_ptr parameter still destroys the field.
TField& TFields::Add(std::unique_ptr<TField> field) {
  if (dataSet_) dataSet_->CheckInactive();
  if (FindField(field->FieldName()))
    DatabaseError(Quoted("Duplicate field name '%s'", field->FieldName()), dataSet_ ? dataSet_->Name() : "");
  field->dataSet_ = dataSet_;
  items_.push_back(std::move(field));
  return *items_.back();
}

// Destroys every owned field, so TField pointers held elsewhere, such as a data link's, stop being
// valid.
void TFields::Clear() { items_.clear(); }

// A duplicate name raises before anything is added. FieldNo is taken from the count before the
// push, so the third definition gets 3.
TFieldDef& TFieldDefs::Add(std::string name, TFieldType type, int size, bool required) {
  if (IndexOf(name) >= 0) DatabaseError(Quoted("Duplicate field name '%s'", name));
  TFieldDef def;
  def.Name = std::move(name);
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  def.FieldNo = Count() + 1;
  items_.push_back(std::move(def));
  return items_.back();
}

// Case-insensitive, like TFields::FindField.
int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)].Name, name)) return i;
  return -1;
}

}  // namespace quillo
