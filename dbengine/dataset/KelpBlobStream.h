#pragma once
// The stream a dataset hands to a blob field: a memory copy of the blob in
// the field's slot of the active record buffer. Reading modes load it from
// the slot (which makes the slot's stream fetch the blob from the file);
// every write in a writing mode goes straight back to the slot, marks the
// field changed and tells the dataset of the field change.
#include "platform/Fields.h"
#include "platform/Stream.h"

namespace quillo {

class TKDEDataSet;

class TKelpBlobStream : public TMemoryStream {
 public:
  TKelpBlobStream(TField* field, TBlobStreamMode mode);

  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;

  void LoadFromRecord();
  void SaveToRecord();
  void Truncate();

  TField* Field() const { return field_; }
  TKDEDataSet* DataSet() const { return dataSet_; }
  TBlobStreamMode Mode() const { return mode_; }
  int FieldNo() const { return fieldNo_; }
  bool Modified() const { return modified_; }

 private:
  void Changed();

  TField* field_;
  TKDEDataSet* dataSet_;
  TBlobStreamMode mode_;
  int fieldNo_;
  bool opened_ = false;
  bool modified_ = false;
};

}  // namespace quillo
