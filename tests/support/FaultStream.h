#pragma once
// A memory stream that fails where a test asks: the chosen write writes
// nothing (the caller sees a short write), and bytes read from a chosen range
// come back damaged.
#include <cstdint>

#include "platform/files/Stream.h"

namespace quillo::testing {

struct FaultStream : TMemoryStream {
  int writes = 0;   // writes so far
  int failAt = -1;  // the write (counting from 0) that fails
  int64_t damageFrom = -1, damageTo = -1;

  int64_t Write(const void* buffer, int64_t count) override {
    if (writes++ == failAt) return 0;
    return TMemoryStream::Write(buffer, count);
  }
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t pos = Position();
    const int64_t n = TMemoryStream::Read(buffer, count);
    for (int64_t i = 0; i < n; ++i)
      if (pos + i >= damageFrom && pos + i < damageTo) static_cast<uint8_t*>(buffer)[i] ^= 0x55;
    return n;
  }
};

}  // namespace quillo::testing
