#include "dbengine/dataset/KelpBlobStream.h"

#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/table/OptimBlobStream.h"

namespace quillo {

TKelpBlobStream::TKelpBlobStream(TField* field, TBlobStreamMode mode)
    : field_(field), dataSet_(dynamic_cast<TKDEDataSet*>(field->DataSet())), mode_(mode), fieldNo_(field->FieldNo()) {
  if (mode != TBlobStreamMode::bmWrite) LoadFromRecord();
  opened_ = true;
  if (mode == TBlobStreamMode::bmWrite) Truncate();
}

void TKelpBlobStream::LoadFromRecord() {
  if (!dataSet_) return;
  TOptimBlobStream* slot = dataSet_->BlobSlot(dataSet_->GetActiveRecBuf(), field_);
  if (!slot) return;
  Clear();
  slot->SetPosition(0);
  if (slot->Size() > 0) CopyFrom(*slot, 0);
  SetPosition(0);
}

void TKelpBlobStream::SaveToRecord() {
  if (!dataSet_) return;
  TOptimBlobStream* slot = dataSet_->BlobSlot(dataSet_->GetActiveRecBuf(), field_);
  if (!slot) return;
  int64_t pos = Position();
  slot->SetSize(0);
  if (Size() > 0) slot->WriteBuffer(Memory(), Size());
  SetPosition(pos);
}

void TKelpBlobStream::Changed() {
  modified_ = true;
  SaveToRecord();
  if (!dataSet_) return;
  dataSet_->FieldChanged(field_);
  dataSet_->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field_));
}

int64_t TKelpBlobStream::Write(const void* buffer, int64_t count) {
  int64_t n = TMemoryStream::Write(buffer, count);
  if (mode_ != TBlobStreamMode::bmRead) Changed();
  return n;
}

void TKelpBlobStream::SetSize(int64_t newSize) {
  TMemoryStream::SetSize(newSize);
  if (opened_ && mode_ != TBlobStreamMode::bmRead) Changed();
}

void TKelpBlobStream::Truncate() {
  if (!opened_) return;
  Clear();
  Changed();
}

}  // namespace quillo
