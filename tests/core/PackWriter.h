#pragma once
// Builds template packs in memory for the reader's tests, piece by piece,
// so tests can also build damaged ones.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::packtest {

struct Chunk {
  int32_t length;     // as written: > 0 compressed, < 0 stored, 0 end
  std::string bytes;  // the bytes that follow the length
};

inline const std::string kMagic("EC2\0", 4);

std::string Int32(int32_t value);
Chunk Stored(std::string_view data);
Chunk Deflated(std::string_view data);
// Pieces of at most 16384 bytes; compressed ones fall back to stored when
// deflate does not make them smaller, as a chunk must fit 16384 bytes.
std::vector<Chunk> Chunked(std::string_view data, bool compress);
// The magic, the chunks and the end chunk.
std::string Block(const std::vector<Chunk>& chunks, std::string_view magic = kMagic);

std::string Header(std::string_view gbkTitle, int32_t totalSize, int32_t secondValue = 0);
std::string Name(std::string_view gbkName);
// Name, date-time and data block of one entry.
std::string Entry(std::string_view gbkName, int32_t dosDateTime, std::string_view block);
std::string End();

struct PackFile {
  std::string gbkName;
  std::string data;
  int32_t dosDateTime;
  bool compress = true;
};

// A whole pack: header (total = sum of sizes), optionally a "FILE:LIST"
// entry naming the files, then the files and the end.
std::string WritePack(std::string_view gbkTitle, const std::vector<PackFile>& files,
                      bool withList);

// Bytes that mix compressible text with incompressible noise.
std::string SampleData(std::size_t size, uint32_t seed);

}  // namespace quillo::packtest
