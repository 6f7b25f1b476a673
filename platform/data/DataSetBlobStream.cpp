/*
 * Sends a blob stream's writes and resizes back to its record: outside the reading mode each
 * change marks the stream modified, stores it, and sends a field-change event only when storing
 * succeeded.
 */
#include "platform/data/DataSetBlobStream.h"

namespace quillo {

int64_t TDataSetBlobStream::Write(const void* buffer, int64_t count) {
  const int64_t n = TMemoryStream::Write(buffer, count);
  if (mode_ != TBlobStreamMode::bmRead) Changed();
  return n;
}

void TDataSetBlobStream::SetSize(int64_t newSize) {
  TMemoryStream::SetSize(newSize);
  // A resize while opening_ is set is loading the stored value, not an edit.
  if (!opening_ && mode_ != TBlobStreamMode::bmRead) Changed();
}

void TDataSetBlobStream::Changed() {
  modified_ = true;
  if (StoreInRecord()) FieldChanged();
}

void TDataSetBlobStream::FieldChanged() {
  if (dataSet_) dataSet_->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field_));
}

}  // namespace quillo
