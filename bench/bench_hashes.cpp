// Throughput of the engine's SHA-0 and CRC-32 beside zlib's crc32 on the same buffer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/coding/Hash_SHA.h"

namespace {

// Byte i is the low 8 bits of i*131+7 (byte 0 is 7, byte 1 is 138), so each run hashes the same
// non-zero content.
std::string Buffer(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
  return s;
}

// The buffer is built once, outside the timed loop; each iteration then hashes the whole buffer
// into the 20-byte digest.
void BM_Sha0(benchmark::State& state) {
  std::string buf = Buffer(static_cast<std::size_t>(state.range(0)));
  uint8_t digest[20];
  for (auto _ : state) {
    quillo::THash::CalcBuffer(&quillo::NewHash<quillo::THash_SHA>, digest, buf.data(),
                              static_cast<int>(buf.size()));
    // Without this the compiler could drop the digest writes, since nothing else reads them.
    benchmark::DoNotOptimize(digest);
  }
  // Bytes counted as iterations times the buffer length (1000 iterations at 65536 give 65 536
  // 000), so the report shows throughput.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Crc32Engine(benchmark::State& state) {
  std::string buf = Buffer(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::CalcCRC32(buf.data(), static_cast<int>(buf.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Crc32Zlib(benchmark::State& state) {
  std::string buf = Buffer(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Starting from 0L, zlib hashes the same bytes as the engine's CRC, so the two results compare
    // directly.
    benchmark::DoNotOptimize(
        crc32(0L, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(buf.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Each hash runs on a 64-byte buffer and a 65536-byte buffer.
BENCHMARK(BM_Sha0)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc32Engine)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc32Zlib)->Arg(64)->Arg(1 << 16);

}  // namespace
