#pragma once
// The stream a dataset hands to a blob field: a memory copy of the blob in
// the field's slot of the active record buffer. Reading modes load it from
// the slot (which makes the slot's stream fetch the blob from the file);
// every write in a writing mode goes straight back to the slot, marks the
// field changed and tells the dataset of the field change.
#include "platform/data/DataSetBlobStream.h"

namespace quillo {

class TKDEDataSet;

class TKelpBlobStream : public TDataSetBlobStream {
 public:
  TKelpBlobStream(TField* field, TBlobStreamMode mode);

  void LoadFromRecord();
  void SaveToRecord();
  void Truncate();

  TKDEDataSet* DataSet() const { return dataSet_; }
  int FieldNo() const { return fieldNo_; }

 protected:
  bool StoreInRecord() override;
  void FieldChanged() override;

 private:
  TKDEDataSet* dataSet_;
  int fieldNo_;
};

}  // namespace quillo
