/*
 * Builds pack files in memory for tests, joining byte strings in order, each number being four
 * bytes from AppendLE32. A pack is a header, then entries of name, DOS date-time and block, then a
 * zero where the next name's length would be. A block is a magic string, length-prefixed chunks
 * and a zero length.
 */
#include "PackWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "platform/files/ByteCoding.h"

namespace quillo::packtest {

std::string Int32(int32_t value) {
  std::string s;
  AppendLE32(s, static_cast<uint32_t>(value));
  return s;
}

Chunk Stored(std::string_view data) {
  // A negative length marks a chunk kept as is; its absolute value is the byte count.
  return {-static_cast<int32_t>(data.size()), std::string(data)};
}

Chunk Deflated(std::string_view data) {
  // compressBound leaves room for the worst case. After compress2 at level 9, size holds the real
  // length and the string is cut to it.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(size);
  return {static_cast<int32_t>(out.size()), out};
}

std::vector<Chunk> Chunked(std::string_view data, bool compress) {
  std::vector<Chunk> chunks;
  // Pieces are 16384 bytes, the last one shorter. Empty data gives no chunks, so its block is only
  // the magic and the zero end.
  for (std::size_t at = 0; at < data.size(); at += 16384) {
    std::string_view piece = data.substr(at, 16384);
    Chunk chunk = compress ? Deflated(piece) : Stored(piece);
    // A piece that deflate does not shrink is stored instead.
    if (compress && chunk.bytes.size() >= piece.size()) chunk = Stored(piece);
    chunks.push_back(chunk);
  }
  return chunks;
}

std::string Block(const std::vector<Chunk>& chunks, std::string_view magic) {
  std::string s(magic);
  for (const Chunk& c : chunks) s += Int32(c.length) + c.bytes;
  return s + Int32(0);
}

std::string Header(std::string_view gbkTitle, int32_t totalSize, int32_t secondValue) {
  return Int32(static_cast<int32_t>(gbkTitle.size())) + std::string(gbkTitle) + Int32(totalSize) +
         Int32(secondValue);
}

std::string Name(std::string_view gbkName) {
  return Int32(static_cast<int32_t>(gbkName.size())) + std::string(gbkName);
}

std::string Entry(std::string_view gbkName, int32_t dosDateTime, std::string_view block) {
  return Name(gbkName) + Int32(dosDateTime) + std::string(block);
}

std::string End() { return Int32(0); }

std::string WritePack(std::string_view gbkTitle, const std::vector<PackFile>& files,
                      bool withList) {
  // total sums the uncompressed sizes. The list names each file followed by CRLF and, when wanted,
  // goes first as a compressed FILE:LIST entry dated 0.
  int32_t total = 0;
  std::string list;
  for (const PackFile& f : files) {
    total += static_cast<int32_t>(f.data.size());
    list += f.gbkName + "\r\n";
  }
  std::string pack = Header(gbkTitle, total);
  if (withList) pack += Entry("FILE:LIST", 0, Block(Chunked(list, true)));
  for (const PackFile& f : files) pack += Entry(f.gbkName, f.dosDateTime, Block(Chunked(f.data, f.compress)));
  return pack + End();
}

std::string SampleData(std::size_t size, uint32_t seed) {
  std::string s;
  s.reserve(size);
  // A given seed always gives the same bytes. Each line is followed by 24 bytes taken from x, and
  // the result is cut to exactly size.
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    std::string line = "<band name=\"line" + std::to_string(s.size() % 97) + "\"/>\r\n";
    s += line;
    for (int i = 0; i < 24; ++i) {
      x = x * 1103515245u + 12345u;
      s += static_cast<char>(x >> 16);
    }
  }
  s.resize(size);
  return s;
}

}  // namespace quillo::packtest
