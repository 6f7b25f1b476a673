// Cipher and compression throughput as the engine uses them.
//  - whole buffers per cipher and mode (64 KiB and 1 MiB), beside a memcpy floor;
//  - one small field value (4..200 bytes) coded from the initial vector through
//    the encryption manager, as for every encrypted field slot; the key
//    schedule (InitKey) is measured apart, it runs once per key;
//  - the zlib storage form on 64 KiB, beside plain zlib at the same level.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "dbengine/coding/Compress_Zlib.h"
#include "dbengine/coding/DataProcess.h"

namespace {

using quillo::TEncryptMgr;

const char* const kCiphers[] = {"Blowfish", "Twofish", "Gost"};

std::vector<uint8_t> Buffer(std::size_t n) {
  std::vector<uint8_t> b(n);
  // Text-like data: compressible, as order fields are.
  const char* words[] = {"order ", "Hangzhou ", "13800138000 ", "waybill ", "YTO ", "qty 2 "};
  std::size_t i = 0, w = 0;
  while (i < n) {
    const char* s = words[w++ % 6];
    for (; *s && i < n; ++s) b[i++] = static_cast<uint8_t>(*s ^ (w & 3));
  }
  return b;
}

void BM_CipherBuffer(benchmark::State& state) {
  const char* name = kCiphers[state.range(0)];
  const int mode = static_cast<int>(state.range(1));
  const auto size = static_cast<std::size_t>(state.range(2));
  state.SetLabel(std::string(name) + " mode " + std::to_string(mode));
  TEncryptMgr mgr(nullptr);
  mgr.SetAlgoName(name);
  mgr.SetMode(mode);
  mgr.InitKey("password");
  std::vector<uint8_t> buf = Buffer(size);
  for (auto _ : state) {
    mgr.EncodeBuffer(buf.data(), buf.data(), static_cast<int>(size));
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Codes one value of range(1) bytes again and again with the cipher of
// range(0), each time from the initial vector, as a record's slots are.
template <typename Code>
void CodeValues(benchmark::State& state, Code code) {
  const char* name = kCiphers[state.range(0)];
  const auto size = static_cast<int>(state.range(1));
  state.SetLabel(name);
  TEncryptMgr mgr(nullptr);
  mgr.SetAlgoName(name);
  mgr.InitKey("password");
  std::vector<uint8_t> value = Buffer(static_cast<std::size_t>(size));
  for (auto _ : state) {
    code(mgr, value.data(), size);
    benchmark::DoNotOptimize(value.data());
  }
}

// Decoding as a record's slots are decoded: blocks decrypted side by side.
void BM_SlotDecode(benchmark::State& state) {
  CodeValues(state, [](TEncryptMgr& mgr, uint8_t* v, int n) { mgr.DecodeBuffer(v, v, n); });
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(1));
}

void BM_MemcpyFloor(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<uint8_t> a = Buffer(size), b(size);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), size);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_SmallValue(benchmark::State& state) {
  CodeValues(state, [](TEncryptMgr& mgr, uint8_t* v, int n) { mgr.EncodeBuffer(v, v, n); });
  state.SetItemsProcessed(state.iterations());
}

void BM_KeySchedule(benchmark::State& state) {
  const char* name = kCiphers[state.range(0)];
  state.SetLabel(name);
  TEncryptMgr mgr(nullptr);
  mgr.SetAlgoName(name);
  for (auto _ : state) mgr.InitKey("password");
}

void BM_ZlibStore(benchmark::State& state) {
  std::vector<uint8_t> in = Buffer(64 * 1024);
  quillo::TCompAlgo_Zlib zlib(nullptr);
  quillo::TMemoryStream src, packed, back;
  src.WriteBuffer(in.data(), static_cast<int64_t>(in.size()));
  for (auto _ : state) {
    zlib.EncodeStream(&src, &packed, -1);
    zlib.DecodeStream(&packed, &back, -1);
  }
  state.counters["ratio"] = double(packed.Size()) / double(in.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// Peer: plain zlib at the default level over the same bytes.
void BM_ZlibPlain(benchmark::State& state) {
  std::vector<uint8_t> in = Buffer(64 * 1024);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(in.size()))), back(in.size());
  uLongf packedSize = 0;
  for (auto _ : state) {
    packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, in.data(), static_cast<uLong>(in.size()),
              Z_DEFAULT_COMPRESSION);
    uLongf backSize = static_cast<uLongf>(back.size());
    uncompress(back.data(), &backSize, packed.data(), packedSize);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

BENCHMARK(BM_CipherBuffer)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {64 * 1024, 1 << 20}})
    ->Args({0, 2, 64 * 1024})
    ->Args({0, 3, 64 * 1024})
    ->Args({0, 4, 64 * 1024});
BENCHMARK(BM_SlotDecode)->ArgsProduct({{0}, {8, 24, 32, 48, 64, 201, 64 * 1024}});
BENCHMARK(BM_MemcpyFloor)->Arg(64 * 1024)->Arg(1 << 20);
BENCHMARK(BM_SmallValue)->ArgsProduct({{0, 1, 2}, {4, 20, 200}});
BENCHMARK(BM_KeySchedule)->DenseRange(0, 2);
BENCHMARK(BM_ZlibStore);
BENCHMARK(BM_ZlibPlain);

}  // namespace
