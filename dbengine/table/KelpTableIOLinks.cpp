// Writing the chain words a modify relinks. A record moved in an index of
// few distinct keys comes next to records appended about when it was, so two
// or three of its words often lie a few items apart in one tab chunk: those
// go in one write, the items between written again with the bytes they
// hold. Those bytes come from memory (an item holds its record number and
// its next link, which the table I/O keeps as loaded and written), and only
// in a chunk read once since the load and found to hold exactly that. The
// modify's journal holds the old bytes of every word it changes, so the
// order of these writes does not matter, and a write cut short lands only
// changed words (undone by the journal) or bytes equal to the file's.
#include <algorithm>
#include <utility>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/files/ByteCoding.h"

namespace quillo {

using namespace kelpdb;

namespace {
// Words are joined only while each lies on the page of the one before or on
// the next page: the write then dirties no page the single writes would not.
constexpr int64_t kPage = 4096;
}  // namespace

bool TKelpTableIO::LinkChunkKnown(int indexNo, int32_t chunkNo, const std::vector<TLinkWrite>& links) {
  auto& states = linkChunks_[std::size_t(indexNo)];
  if (states.size() <= std::size_t(chunkNo)) states.resize(std::size_t(chunkNo) + 1, 0);
  uint8_t& state = states[std::size_t(chunkNo)];
  if (state != 0) return state == 1;
  const auto& next = nextLinks_[std::size_t(indexNo)];
  const int32_t first = chunkNo * kChunkItems;
  const int32_t count = std::min({kChunkItems, header_.RecordCount - first, int32_t(next.size()) - first});
  state = 2;
  if (count <= 0) return false;
  // This modify's words still hold their old values in the file.
  std::vector<std::pair<int32_t, int32_t>> old;
  for (const TLinkWrite& w : links)
    if (w.IndexNo == indexNo && w.RecordNo / kChunkItems == chunkNo)
      old.push_back({w.RecordNo, int32_t(GetLE32(w.Stored))});
  std::vector<uint8_t> items(std::size_t(count) * kIndexTabItemSize);
  io_.ReadBuffer(items.data(), int64_t(indexTabChunks_[std::size_t(indexNo)].at(std::size_t(chunkNo))) + kChunkItemsRel,
                 items.size());
  for (int32_t k = 0; k < count; ++k) {
    const int32_t r = first + k;
    int32_t expected = next[std::size_t(r)];
    for (const auto& [recordNo, stored] : old)
      if (recordNo == r) expected = stored;
    const uint8_t* item = items.data() + std::size_t(k) * kIndexTabItemSize;
    if (int32_t(GetLE32(item)) != r || int32_t(GetLE32(item + kIndexTabNextRel)) != expected) return false;
  }
  state = 1;
  return true;
}

void TKelpTableIO::WriteLinkWords(const std::vector<TLinkWrite>& links) {
  if (linkChunksLoad_ != loadCount_) {
    linkChunks_.assign(nextLinks_.size(), {});
    linkChunksLoad_ = loadCount_;
  }
  // Each word once (a word set twice ends with its last value, which memory
  // holds), by index and record number: file order within a chunk.
  std::vector<std::pair<int, int32_t>> words;
  words.reserve(links.size());
  for (const TLinkWrite& w : links) words.push_back({w.IndexNo, w.RecordNo});
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::vector<uint8_t> span;
  for (std::size_t a = 0; a < words.size();) {
    const int i = words[a].first;
    const TIntegerAry& chunks = indexTabChunks_[std::size_t(i)];
    const auto& next = nextLinks_[std::size_t(i)];
    auto at = [&](std::size_t k) { return int64_t(IndexTabItemPos(chunks, words[k].second)) + kIndexTabNextRel; };
    const int32_t chunkNo = words[a].second / kChunkItems;
    std::size_t b = a + 1;
    while (b < words.size() && words[b].first == i && words[b].second / kChunkItems == chunkNo &&
           at(b) / kPage - at(b - 1) / kPage <= 1)
      ++b;
    if (b - a > 1 && LinkChunkKnown(i, chunkNo, links)) {
      const int32_t from = words[a].second, to = words[b - 1].second;
      const int64_t start = at(a);
      span.assign(std::size_t(at(b - 1) + 4 - start), 0);
      for (int32_t r = from; r <= to; ++r) {
        const std::size_t word = std::size_t(r - from) * kIndexTabItemSize;
        if (r > from) PutLE32(span.data() + word - kIndexTabNextRel, uint32_t(r));
        PutLE32(span.data() + word, uint32_t(next[std::size_t(r)]));
      }
      io_.WriteBuffer(span.data(), start, span.size());
    } else {
      for (std::size_t k = a; k < b; ++k)
        WriteNext(i, chunks, words[k].second, next[std::size_t(words[k].second)]);
    }
    a = b;
  }
}

}  // namespace quillo
