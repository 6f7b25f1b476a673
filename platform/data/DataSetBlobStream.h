#pragma once
// The stream a dataset hands to a blob field: a memory copy of the field's
// value. In the writing modes every write and resize goes straight back to
// the record and the dataset hears of the field change; in the reading mode
// the copy is the stream's own.
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/files/Stream.h"

namespace quillo {

class TDataSetBlobStream : public TMemoryStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;

  TField* Field() const { return field_; }
  TBlobStreamMode Mode() const { return mode_; }
  bool Modified() const { return modified_; }

 protected:
  TDataSetBlobStream(TDataSet* dataSet, TField* field, TBlobStreamMode mode)
      : dataSet_(dataSet), field_(field), mode_(mode) {}

  // Puts the content into the record; false when there is no record to put
  // it in, and then nobody is told.
  virtual bool StoreInRecord() = 0;
  // Tells of the change: the dataset gets the field-change data event.
  virtual void FieldChanged();

  // Marks the stream modified, stores the content and tells of the change.
  void Changed();

  // Resizing counts as a change only once the stream is open: a stream that
  // loads the stored value sets this while it does.
  bool opening_ = false;

 private:
  TDataSet* dataSet_;
  TField* field_;
  TBlobStreamMode mode_;
  bool modified_ = false;
};

}  // namespace quillo
