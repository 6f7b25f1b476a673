/*
 * Gives a blob field a memory copy of its slot in the active record buffer. The constructor loads
 * the slot's contents in reading modes and empties the stream in write mode. SaveToRecord writes
 * the whole memory copy back into the slot. opening_ is raised around the load, so a Truncate
 * reached during it does nothing.
 */
#include "dbengine/dataset/KelpBlobStream.h"

#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/table/OptimBlobStream.h"

namespace quillo {

TKelpBlobStream::TKelpBlobStream(TField* field, TBlobStreamMode mode)
    : TDataSetBlobStream(field->DataSet(), field, mode),
      dataSet_(dynamic_cast<TKDEDataSet*>(field->DataSet())),
      fieldNo_(field->FieldNo()) {
  opening_ = true;
  if (mode != TBlobStreamMode::bmWrite) LoadFromRecord();
  opening_ = false;
  // Truncate runs after opening_ is cleared, so write mode really clears the stream and reports
  // Changed.
  if (mode == TBlobStreamMode::bmWrite) Truncate();
}

void TKelpBlobStream::LoadFromRecord() {
  if (!dataSet_) return;
  TOptimBlobStream* slot = dataSet_->BlobSlot(dataSet_->GetActiveRecBuf(), Field());
  if (!slot) return;
  Clear();
  slot->SetPosition(0);
  if (slot->Size() > 0) CopyFrom(*slot, 0);
  SetPosition(0);
}

void TKelpBlobStream::SaveToRecord() {
  if (!dataSet_) return;
  TOptimBlobStream* slot = dataSet_->BlobSlot(dataSet_->GetActiveRecBuf(), Field());
  if (!slot) return;
  // The slot is rewritten whole from memory, and the stream's own position is put back once the
  // copy is done.
  int64_t pos = Position();
  slot->SetSize(0);
  if (Size() > 0) slot->WriteBuffer(Memory(), Size());
  SetPosition(pos);
}

bool TKelpBlobStream::StoreInRecord() {
  SaveToRecord();
  // Reports the value as stored only when the cast in the constructor found a dataset.
  return dataSet_ != nullptr;
}

void TKelpBlobStream::FieldChanged() {
  dataSet_->FieldChanged(Field());
  TDataSetBlobStream::FieldChanged();
}

void TKelpBlobStream::Truncate() {
  if (opening_) return;
  Clear();
  Changed();
}

}  // namespace quillo
