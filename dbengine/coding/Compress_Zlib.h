#pragma once
// The "ZLIB" compression algorithm and the stored form of compressed data:
//   empty input          -> empty output
//   zlib stream shorter  -> int32 N, then the zlib stream (RFC 1950) of the N bytes
//   otherwise            -> int32 -N, then the N bytes unchanged
#include "dbengine/coding/DataProcess.h"

namespace quillo {

class TCompAlgo_Zlib : public TCompressAlgo {
 public:
  using TCompressAlgo::TCompressAlgo;

  void SetLevel(int level) override { level_ = level; }
  int GetLevel() const override { return level_; }
  // Level 0 -> 9, 1 -> zlib's default, 2 and 3 -> 1, anything else -> 0.
  static int ZlibLevel(int level);

  // All of source (whatever its position and dataSize) into dest, emptied first.
  void EncodeStream(TStream* source, TStream* dest, int64_t dataSize) override;
  // All of source into dest, emptied first and at position 0 afterwards.
  void DecodeStream(TStream* source, TStream* dest, int64_t dataSize) override;

  void CompressStream(TStream& source, TStream& dest, int level);
  // Damaged or forged data raises a database error; the output never grows
  // beyond the size word.
  void DecompressStream(TStream& source, TStream& dest);

 private:
  int level_ = 1;
  int64_t codedSize_ = 0;  // size of the stream being coded, for progress
};

}  // namespace quillo
