#pragma once
// Datasets bound to a database of the engine.
//   TKDBDataSet  finds its database by name through its session, opens it
//                when the dataset opens and lets it go when it closes.
//   TKDEDataSet  record buffers and field data: one slot per data field
//                (a blob slot holds the row's TOptimBlobStream), then the
//                calculated area, then the bookmark (record number) and its
//                flag; the cursor; the key buffers; the hooks filters use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "platform/data/DataSet.h"

namespace quillo {

class TKelpDatabase;
class TKelpSession;
class TOptimBlobStream;

class TKDBDataSet : public TDataSet {
 public:
  explicit TKDBDataSet(TComponent* owner = nullptr);
  ~TKDBDataSet() override;

  const std::string& DatabaseName() const { return databaseName_; }
  virtual void SetDatabaseName(const std::string& value);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& value);

  // The database held while the dataset is open.
  TKelpDatabase* Database() const { return database_; }
  // The held database's session, else the session named SessionName, else the default.
  TKelpSession* GetDBSession() const;
  // Called by a database that disconnects: closes the dataset.
  virtual void Disconnect() { Close(); }
  // Told by the database when it connects or disconnects.
  virtual void DatabaseConnectChanged(bool connected);

 protected:
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;

 private:
  friend class TKelpSession;
  void CheckDBSessionName();
  void OpenDatabase();
  void CloseDatabase();

  std::string databaseName_;
  std::string sessionName_;
  TKelpDatabase* database_ = nullptr;
};

class TKDEDataSet : public TKDBDataSet {
 public:
  explicit TKDEDataSet(TComponent* owner = nullptr);
  ~TKDEDataSet() override;

  TKelpDBMediumType MediumType() const { return mediumType_; }
  void SetMediumType(TKelpDBMediumType value);
  // Connects the database through the session (no reference counted) and gives it the password.
  void SetPassword(const std::string& password);

  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  void SetRecNo(int value) override;

  // The record buffer the state selects; nullptr when there is none.
  virtual TRecordBuffer GetActiveRecBuf();
  // The blob stream in the field's slot of a record buffer.
  TOptimBlobStream* BlobSlot(TRecordBuffer buffer, const TField* field) const;
  // Marks a data field as changed since Edit (blob streams call it too).
  void FieldChanged(const TField* field);
  // Offset of a data field's slot in the record buffer; -1 when the field has none.
  int FieldOffset(int fieldNo) const;

  // Filter hook: answers whether the record in the filter buffer is
  // accepted. Without a filter parser attached every record is.
  std::function<bool(TKDEDataSet&)> RecordFilter;

 protected:
  // Hooks of filters and ranges.
  virtual void ActivateFilters() {}
  virtual void DeactivateFilters() {}
  virtual void ReadRecordData(TRecordBuffer /*buffer*/, int /*pos*/) {}

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  int GetRecordSize() override { return DeferredAreaOffset() + DeferredAreaSize(); }
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = GetRecordCount(); }
  bool IsCursorOpen() override { return cursorOpen_; }
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  int GetRecordCount() override { return 0; }
  int GetRecNo() override;
  bool GetCanModify() override { return canModify_; }
  void InternalEdit() override;
  void InternalInsert() override;

  // Record layout: slot offsets per FieldNo, the data size, the key buffers.
  void CalcRecordLayout();
  void AllocKeyBuffers();
  void FreeKeyBuffers();
  // Whether the field was written since Edit.
  bool FieldWasChanged(int fieldNo) const;

  // Deferred decoding. A record buffer may hold, after its bookmark, one flag
  // per FieldNo and a copy of the record's stored bytes: a flagged field's
  // slot is still coded there and is decoded when it is first read (most
  // scrolls read a few fields of a wide record). Every reader of a data
  // field's slot goes through DecodeDeferred; writers clear the flag. A
  // size of 0 (the default) keeps no such area.
  void SetDeferredImageSize(int size) { deferredImageSize_ = size; }
  uint8_t* DeferredFlags(TRecordBuffer buffer) const {
    return deferredImageSize_ > 0 && buffer ? buffer + DeferredAreaOffset() : nullptr;
  }
  uint8_t* DeferredImage(TRecordBuffer buffer) const {
    return deferredImageSize_ > 0 && buffer ? buffer + DeferredAreaOffset() + fieldOffsets_.size() : nullptr;
  }
  // The field's slot holds its value from here on. Flag 0 counts the fields
  // of the image decoded one at a time: a record read field after field (a
  // screen, an export) has the rest decoded together from its third field
  // on, while a read of one or two fields (a master's link field) decodes
  // just those. Whenever a flagged field is decoded, it gives the same value.
  void DecodeDeferred(TRecordBuffer buffer, int fieldNo) {
    uint8_t* flags = DeferredFlags(buffer);
    if (flags && fieldNo > 0 && std::size_t(fieldNo) < fieldOffsets_.size() && flags[fieldNo]) {
      if (flags[0] >= kFieldsDecodedAlone) {
        DecodeAllDeferred(buffer);
        return;
      }
      DecodeDeferredField(buffer, fieldNo);
      flags[fieldNo] = 0;
      ++flags[0];
    }
  }
  static constexpr uint8_t kFieldsDecodedAlone = 2;
  // A new image in the buffer: its fields count from 0 again.
  void RestartDeferredCount(TRecordBuffer buffer) {
    if (uint8_t* flags = DeferredFlags(buffer)) flags[0] = 0;
  }
  // Every field of the buffer.
  void DecodeAllDeferred(TRecordBuffer buffer);
  // Decodes the flagged field's slot from the buffer's image (the table).
  virtual void DecodeDeferredField(TRecordBuffer /*buffer*/, int /*fieldNo*/) {}
  // Decodes every flagged field's slot (the flags are cleared after); by
  // default one after the other.
  virtual void DecodeDeferredFields(TRecordBuffer buffer);

  // The filter state on a buffer of its own for the length of a scope: the
  // fields read and write that buffer. The state and the buffer in use
  // before come back at the end, also when an error passes.
  class TFilterBufferScope {
   public:
    TFilterBufferScope(TKDEDataSet& dataSet, TRecordBuffer buffer)
        : dataSet_(dataSet), saved_(dataSet.filterBuffer_), state_(dataSet, dsFilter) {
      dataSet.filterBuffer_ = buffer;
    }
    ~TFilterBufferScope() { dataSet_.filterBuffer_ = saved_; }
    TFilterBufferScope(const TFilterBufferScope&) = delete;
    TFilterBufferScope& operator=(const TFilterBufferScope&) = delete;

   private:
    TKDEDataSet& dataSet_;
    TRecordBuffer saved_;
    TTempStateScope state_;
  };

  int cursor_ = -1;
  int dataSize_ = 0;
  bool canModify_ = false;
  bool cursorOpen_ = false;
  std::vector<TRecordBuffer> keyBuffers_;
  TRecordBuffer keyBuffer_ = nullptr;     // in the key state
  TRecordBuffer filterBuffer_ = nullptr;  // in the filter state

 private:
  friend class TKelpDatabase;
  std::vector<int> fieldOffsets_;   // by FieldNo; -1: no slot
  std::vector<bool> changedFields_;  // by FieldNo, since Edit
  int deferredImageSize_ = 0;
  int DeferredAreaOffset() const { return dataSize_ + CalcFieldsSize() + 5; }
  int DeferredAreaSize() const {
    return deferredImageSize_ > 0 ? int(fieldOffsets_.size()) + deferredImageSize_ : 0;
  }
  TKelpDBMediumType mediumType_ = mtDisk;
};

}  // namespace quillo
