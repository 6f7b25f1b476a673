// Reading runs of records for passes over a whole list (filters): one file
// lock and one size check per chunk instead of per record, and one read for
// records that lie next to each other in the file.
#include <algorithm>
#include <cstring>

#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/internal/KelpTableIOShared.h"

namespace quillo {

namespace {
constexpr int32_t kChunkRecords = 256;
constexpr int64_t kMaxGap = 4096;         // bytes skipped between two records of one read
constexpr int64_t kMaxSpan = 1024 * 1024;  // bytes of one read
}  // namespace

void TKelpTableIO::ReadRecords(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t from, int32_t count,
                               const std::function<void(int32_t pos)>& visit) {
  CheckLoaded();
  from = std::max(from, 0);
  const int32_t end = from + std::clamp(count, 0, std::max(list.Count() - from, 0));
  const auto size = std::size_t(recordSize_);
  std::vector<TKelpListItem> items;
  std::vector<const uint8_t*> image;  // by item: where its stored record was read to
  std::vector<uint8_t> single, plain;
  std::vector<std::vector<uint8_t>> spans;  // reused from chunk to chunk
  for (int32_t start = from; start < end; start += kChunkRecords) {
    const int32_t n = std::min(kChunkRecords, end - start);
    items.resize(std::size_t(n));
    image.assign(std::size_t(n), nullptr);
    for (int32_t i = 0; i < n; ++i) items[std::size_t(i)] = list[start + i];
    single.resize(std::size_t(n) * size);
    std::size_t spanCount = 0;
    {
      TKelpDBFileLock lock(io_);
      const int64_t fileSize = io_.FileSize();
      for (int32_t i = 0; i < n;) {
        const int64_t first = items[std::size_t(i)].RecordOffset;
        if (first < kelpdb::kPrologueSize || first + recordSize_ > fileSize) kelptableio::InvalidFile(io_);
        // Records further on in the file with small gaps (other tables'
        // records between them) come with the same read, and are decoded
        // where they landed.
        int32_t run = 1;
        int64_t last = first;
        while (i + run < n) {
          const int64_t next = items[std::size_t(i + run)].RecordOffset;
          if (next <= last || next - (last + recordSize_) > kMaxGap || next + recordSize_ - first > kMaxSpan ||
              next + recordSize_ > fileSize)
            break;
          last = next;
          ++run;
        }
        if (run == 1) {
          uint8_t* at = single.data() + std::size_t(i) * size;
          io_.ReadBuffer(at, first, size);
          image[std::size_t(i)] = at;
        } else {
          if (spanCount == spans.size()) spans.emplace_back();
          auto& span = spans[spanCount++];
          span.resize(std::size_t(last + recordSize_ - first));
          io_.ReadBuffer(span.data(), first, span.size());
          for (int32_t k = 0; k < run; ++k)
            image[std::size_t(i + k)] = span.data() + (items[std::size_t(i + k)].RecordOffset - first);
        }
        i += run;
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      DecodeRecordInto(buffers, image[std::size_t(i)], items[std::size_t(i)].RecordOffset, plain);
      visit(start + i);
    }
  }
}

}  // namespace quillo
