// Reading records: runs of records for passes over a whole list (filters),
// and single records for navigation, read with the ones the list shows next.
// One file lock and one size check per run instead of per record, and one
// read for records that lie next to each other in the file.
#include <algorithm>
#include <cstring>

#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/internal/KelpTableIOShared.h"

namespace quillo {

namespace {
// A pass reads its records in chunks, each in file order: a filter's
// candidates (an index range) lie scattered over the file, and only many of
// them at once have neighbours close enough to share a read (across gaps
// of up to TKelpTableIO::kReadMaxGap, as the read-ahead of a screen).
constexpr int32_t kChunkRecords = 4096;
constexpr int64_t kMaxSpan = 1024 * 1024;  // bytes of one read
constexpr int64_t kFollowingBytes = 8 * 1024;  // read after each record of a short list
}  // namespace

void TKelpTableIO::ReadImagesLocked(const std::vector<TKelpListItem>& items, TKelpImageReads& reads,
                                    int64_t maxGap, const TKelpPassCache* kept) {
  const auto size = std::size_t(recordSize_);
  const auto n = int32_t(items.size());
  reads.Image.assign(items.size(), nullptr);
  reads.Single.resize(items.size() * size);
  reads.SpanCount = 0;
  const int64_t fileSize = io_.FileSize();
  for (int32_t i = 0; i < n;) {
    const int64_t first = items[std::size_t(i)].RecordOffset;
    if (first < kelpdb::kPrologueSize || first + recordSize_ > fileSize) kelptableio::InvalidFile(io_);
    if (const uint8_t* image = kept ? kept->Find(first) : nullptr) {
      uint8_t* at = reads.Single.data() + std::size_t(i) * size;
      std::memcpy(at, image, size);
      reads.Image[std::size_t(i)] = at;
      ++i;
      continue;
    }
    // Records further on in the file with small gaps (other tables'
    // records between them) come with the same read, and are decoded
    // where they landed.
    int32_t run = 1;
    int64_t last = first;
    while (i + run < n) {
      const int64_t next = items[std::size_t(i + run)].RecordOffset;
      if (next <= last || next - (last + recordSize_) > maxGap || next + recordSize_ - first > kMaxSpan ||
          next + recordSize_ > fileSize)
        break;
      last = next;
      ++run;
    }
    if (run == 1) {
      uint8_t* at = reads.Single.data() + std::size_t(i) * size;
      io_.ReadBuffer(at, first, size);
      reads.Image[std::size_t(i)] = at;
    } else {
      if (reads.SpanCount == reads.Spans.size()) {
        reads.Spans.emplace_back();
        reads.SpanStart.emplace_back();
      }
      reads.SpanStart[reads.SpanCount] = first;
      auto& span = reads.Spans[reads.SpanCount++];
      span.resize(std::size_t(last + recordSize_ - first));
      io_.ReadBuffer(span.data(), first, span.size());
      for (int32_t k = 0; k < run; ++k)
        reads.Image[std::size_t(i + k)] = span.data() + (items[std::size_t(i + k)].RecordOffset - first);
    }
    i += run;
  }
}

void TKelpTableIO::ReadRecords(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t from, int32_t count,
                               const std::function<void(int32_t pos)>& visit) {
  CheckLoaded();
  from = std::max(from, 0);
  const int32_t end = from + std::clamp(count, 0, std::max(list.Count() - from, 0));
  std::vector<TKelpListItem> shown, items;  // the chunk in list order, in file order
  std::vector<int32_t> order;                // list order's index of each item in file order
  std::vector<const uint8_t*> images;        // by list order
  TKelpImageReads reads;                     // reused from chunk to chunk
  std::vector<uint8_t> plain;
  const std::vector<int> active = ActiveFields(buffers);
  // A short pass is kept for the next one over the same records; a longer
  // one only takes what is kept.
  bool keep = false;
  for (int32_t start = from; start < end; start += kChunkRecords) {
    const int32_t n = std::min(kChunkRecords, end - start);
    shown.resize(std::size_t(n));
    order.resize(std::size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      shown[std::size_t(i)] = list[start + i];
      order[std::size_t(i)] = i;
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return shown[std::size_t(a)].RecordOffset < shown[std::size_t(b)].RecordOffset;
    });
    items.resize(std::size_t(n));
    for (int32_t k = 0; k < n; ++k) items[std::size_t(k)] = shown[std::size_t(order[std::size_t(k)])];
    {
      TKelpDBFileLock lock(io_);
      bool known = false;
      passCache_.Check(CurrentReadStamp(known), known);
      if (start == from) keep = passCache_.MakeRoom(std::size_t(end - from), recordSize_);
      ReadImagesLocked(items, reads, kReadMaxGap, &passCache_);
      for (int32_t k = 0; keep && k < n; ++k)
        passCache_.Keep(items[std::size_t(k)].RecordOffset, reads.Image[std::size_t(k)], recordSize_);
    }
    images.resize(std::size_t(n));
    for (int32_t k = 0; k < n; ++k) images[std::size_t(order[std::size_t(k)])] = reads.Image[std::size_t(k)];
    for (int32_t i = 0; i < n; ++i) {
      DecodeRecordInto(buffers, images[std::size_t(i)], shown[std::size_t(i)].RecordOffset, plain, &active);
      visit(start + i);
    }
  }
}

// ---- navigation ----

TKelpReadStamp TKelpTableIO::CurrentReadStamp(bool& known) const {
  TKelpReadStamp stamp{loadCount_, generation_ ? generation_->load() : 0, 0};
  // Without a companion file another process's change cannot be told
  // without the lock: nothing is kept then.
  known = !stale_ && io_.PeekChangeCount(HeaderOffset(), stamp.Change);
  return stamp;
}

const uint8_t* TKelpTableIO::ReadAheadImage(const TKelpListItem& item) {
  const uint8_t* image = readAhead_.Find(item, recordSize_);
  if (!image) return nullptr;
  bool known = false;
  const TKelpReadStamp now = CurrentReadStamp(known);
  if (known && now == readAhead_.Stamp) return image;
  readAhead_.Clear();
  return nullptr;
}

bool TKelpTableIO::ReadKeptBlob(TStream& dest, int32_t descriptorPos, bool encrypt, bool compress) {
  // The records a screen shows lie next to each other with their blob
  // areas between them, so a span the read-ahead read holds most blobs.
  const uint8_t* slot = readAhead_.Bytes(descriptorPos, kelpdb::kBlobDescriptorSize, recordSize_);
  if (!slot) return false;
  bool known = false;
  if (!(CurrentReadStamp(known) == readAhead_.Stamp && known)) {
    readAhead_.Clear();
    return false;
  }
  // Anything a file read would refuse is left to it, for its message.
  const TBlobDescriptor d = DecodeBlobDescriptor(slot);
  if (d.StoredSize < 0 || d.StoredSize > d.AllocSize) return false;
  const uint8_t* data = slot;
  if (d.StoredSize > 0 && (d.Offset < kelpdb::kPrologueSize ||
                           !(data = readAhead_.Bytes(d.Offset, d.StoredSize, recordSize_))))
    return false;
  TMemoryStream raw;
  raw.SetSize(d.StoredSize);
  if (d.StoredSize > 0) std::memcpy(raw.Memory(), data, std::size_t(d.StoredSize));
  io_.DecodeStream(raw, dest, encrypt, compress);
  return true;
}

const uint8_t* TKelpTableIO::FillReadAhead(const TKelpIndexList& list, int32_t pos, bool ahead) {
  // The records the list shows next: further on, or further back when the
  // walk goes backwards.
  const int32_t count = list.Count();
  const bool backward = readAhead_.LastPos == pos + 1;
  int32_t from = pos, to = std::min(count, pos + TKelpReadAhead::kRecords);
  if (backward) {
    from = std::max(0, pos - TKelpReadAhead::kRecords + 1);
    to = pos + 1;
  }
  if (!ahead) from = pos, to = pos + 1;
  readAhead_.Clear();
  auto& items = readAhead_.Items();
  TKelpDBFileLock lock(io_);
  bool known = false;
  readAhead_.Stamp = CurrentReadStamp(known);
  if (!known) from = pos, to = pos + 1;  // only the record asked for, kept for nobody
  for (int32_t p = from; p < to; ++p) items.push_back(list[p]);
  passCache_.Check(readAhead_.Stamp, known);
  ReadImagesLocked(items, readAhead_.Reads(), kReadMaxGap, &passCache_);
  const uint8_t* image = readAhead_.Reads().Image[std::size_t(pos - from)];
  if (!known) {
    items.clear();
    return image;
  }
  // A short list ends here: the records after each of its records in the
  // file are most likely what the next short list of its kind (the next
  // master's detail lines) shows.
  if (ahead && !backward && to - from < TKelpReadAhead::kRecords) {
    const int64_t fileSize = io_.FileSize();
    for (const TKelpListItem& item : items) {
      const int64_t start = int64_t(item.RecordOffset) + recordSize_;
      const int64_t size = std::min<int64_t>(kFollowingBytes, fileSize - start);
      if (size < recordSize_ || readAhead_.Holds(start, recordSize_)) continue;
      std::vector<uint8_t>* following = readAhead_.NewFollowing(start);
      if (!following) break;
      following->resize(std::size_t(size));
      io_.ReadBuffer(following->data(), start, following->size());
    }
  }
  return image;
}

void TKelpTableIO::ReadRecord(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t pos, bool readAhead) {
  CheckLoaded();
  const TKelpListItem item = list[pos];
  const uint8_t* image = ReadAheadImage(item);
  if (!image) image = FillReadAhead(list, pos, readAhead);
  readAhead_.LastPos = pos;
  std::vector<uint8_t> plain;
  DecodeRecordInto(buffers, image, item.RecordOffset, plain);
}

}  // namespace quillo
