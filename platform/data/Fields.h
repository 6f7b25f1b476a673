#pragma once
// Field objects of the dataset model. A field reads and writes its value in
// the dataset's native form through TDataSet::GetFieldData/SetFieldData:
//   String, FixedChar  GBK bytes, NUL-terminated, Size + 1 bytes (Size counts GBK bytes)
//   Smallint, Word     16-bit; Boolean 16-bit, 0 = false, other = true
//   Integer, AutoInc   32-bit;  Largeint 64-bit;  Float, Currency double
//   Date, Time, DateTime  converted by TDataSet::DataConvert (day number,
//                      milliseconds of the day, milliseconds as a double)
//   Blob, Memo, Graphic, FmtMemo  no native slot: read and written as streams
// Text leaves and enters a field as UTF-8.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/DateTime.h"
#include "platform/data/FieldType.h"
#include "platform/data/Variant.h"

namespace quillo {

class TDataSet;
class TStream;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Bytes of a field's native value; 0 for blob types, -1 for types no field class holds.
int FieldDataSize(TFieldType type, int size);
// Inline: asked for every field a record buffer holds.
inline bool IsBlobType(TFieldType type) {
  return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob;
}
// The type's name in messages: "String", "Integer", "DateTime", ...
const char* FieldTypeName(TFieldType type);

class TField {
 public:
  TField(TFieldType type, std::string fieldName, int size = 0);
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);  // only while the dataset is closed
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  void SetSize(int size);  // only while the dataset is closed
  int DataSize() const { return FieldDataSize(dataType_, size_); }
  TFieldKind FieldKind() const { return kind_; }
  void SetFieldKind(TFieldKind kind);  // only while the dataset is closed
  bool Calculated() const { return kind_ != TFieldKind::fkData; }
  bool IsBlob() const { return IsBlobType(dataType_); }
  // 1-based place among the dataset's field definitions; 0 for calculated fields.
  int FieldNo() const { return fieldNo_; }
  // Start of a calculated field's value in the calculated area of a record
  // buffer: one "has a value" byte, then DataSize bytes.
  int Offset() const { return offset_; }
  int Index() const;  // place in the dataset's field list
  TDataSet* DataSet() const { return dataSet_; }

  // For grids and messages.
  std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
  std::string DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { displayWidth_ = width; }
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;

  virtual std::string AsString() const;
  virtual void SetAsString(std::string_view value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(int64_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  // Null when the field has no value; setting Null or Empty clears it.
  virtual Variant Value() const;
  virtual void SetValue(const Variant& value);
  virtual std::string DisplayText() const { return AsString(); }
  virtual bool IsNull() const;
  virtual void Clear() { SetData(nullptr); }

  // Called after every change of the field's value in the record.
  std::function<void(TField&)> OnChange;

  // The native value of the current record. GetData with nullptr only tells
  // whether there is a value; SetData with nullptr clears it.
  bool GetData(void* buffer) const;
  void SetData(const void* buffer);

 protected:
  // Raises unless the dataset is in a state that lets this field be written.
  void CheckCanWrite() const;
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(double value, double min, double max) const;
  TDataSet& CheckedDataSet() const;

 private:
  friend class TDataSet;
  friend class TFields;
  std::string fieldName_;
  TFieldType dataType_;
  int size_;
  TFieldKind kind_ = TFieldKind::fkData;
  int fieldNo_ = 0;
  int offset_ = 0;
  std::string displayLabel_;
  int displayWidth_ = -1;
  TDataSet* dataSet_ = nullptr;
};

// String and FixedChar.
class TStringField : public TField {
 public:
  explicit TStringField(std::string fieldName, int size = 20, TFieldType type = ftString);
  bool FixedChar() const { return DataType() == ftFixedChar; }
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  bool AsBoolean() const override;  // true when the text starts with T, t, Y or y
  void SetAsBoolean(bool value) override;  // "T" or "F"
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
};

// Smallint, Integer, Word and AutoInc; values outside the type's range are refused.
class TIntegerField : public TField {
 public:
  explicit TIntegerField(std::string fieldName, TFieldType type = ftInteger);
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
  int64_t MinValue() const;
  int64_t MaxValue() const;

 private:
  bool Read(int64_t& value) const;
};

class TLargeintField : public TField {
 public:
  explicit TLargeintField(std::string fieldName);
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
};

// Float and Currency.
class TFloatField : public TField {
 public:
  explicit TFloatField(std::string fieldName, TFieldType type = ftFloat);
  bool Currency() const { return DataType() == ftCurrency; }
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  int32_t AsInteger() const override;  // rounded half to even
  void SetAsInteger(int32_t value) override;
  int64_t AsLargeInt() const override;
  void SetAsLargeInt(int64_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(std::string fieldName);
  std::string AsString() const override;  // "True" / "False"
  void SetAsString(std::string_view value) override;  // a prefix of True or False, any case
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
};

// Date, Time and DateTime: a Date keeps only the day, a Time only the time of day.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(std::string fieldName, TFieldType type = ftDateTime);
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
};

// Blob and Graphic hold raw bytes; AsString gives them unchanged.
class TBlobField : public TField {
 public:
  explicit TBlobField(std::string fieldName, TFieldType type = ftBlob);
  std::string AsBytes() const;
  void SetAsBytes(std::string_view bytes);
  int64_t BlobSize() const;
  void LoadFromStream(TStream& source);  // the whole of source
  void SaveToStream(TStream& target) const;
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
  Variant Value() const override;
  void SetValue(const Variant& value) override;
  void Clear() override { SetAsBytes({}); }
  // Set by blob streams that write the field, for the dataset's own use.
  bool Modified = false;
};

// Memo and FmtMemo hold GBK text; AsString gives it as UTF-8.
class TMemoField : public TBlobField {
 public:
  explicit TMemoField(std::string fieldName, TFieldType type = ftMemo);
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;
};

// The field class for a stored type; EDatabaseError "Field 'x' is of an unknown type" otherwise.
std::unique_ptr<TField> CreateField(TFieldType type, std::string fieldName, int size = 0);

// A dataset's fields, in order; owned by the dataset.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TField& operator[](int index) const;  // EDatabaseError "Field index out of range"
  TField* FindField(std::string_view name) const;  // without regard to case
  TField& Add(std::unique_ptr<TField> field);  // refuses a duplicate name
  void Clear();
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend class TField;
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TField>> items_;
};

// Field definitions: what the dataset's storage holds, from which default
// fields are made.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  int FieldNo = 0;  // 1-based place
};

class TFieldDefs {
 public:
  TFieldDef& Add(std::string name, TFieldType type, int size = 0, bool required = false);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  int IndexOf(std::string_view name) const;  // without regard to case; -1 when missing
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TFieldDef> items_;
};

}  // namespace quillo
