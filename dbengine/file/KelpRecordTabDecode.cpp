#include "dbengine/file/KelpRecordTabDecode.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "platform/files/ByteCoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillo {

using namespace kelpdb;

namespace {
// The first offset past the valid ones, as an unsigned distance from the
// prologue's end: one unsigned compare finds an offset on either side (a file
// past 2 GB holds every int32 offset).
uint32_t ValidSpan(int64_t fileSize) {
  return uint32_t(std::clamp<int64_t>(std::min<int64_t>(fileSize, int64_t(1) << 31) - kPrologueSize, 0, INT32_MAX));
}

// Items k.. of the plain loop; counts the live ones into live.
bool DecodeFrom(const uint8_t* src, int32_t k, int32_t count, uint32_t span, TRecordTabItem* out, int32_t& live) {
  for (const uint8_t* p = src + std::ptrdiff_t(k) * kRecordTabItemSize; k < count; ++k, p += kRecordTabItemSize) {
    const uint32_t offset = GetLE32(p);
    if (offset - uint32_t(kPrologueSize) >= span) return false;
    out[k] = {int32_t(offset), p[kRecordTabDeletedRel]};
    live += out[k].Deleted == 0;
  }
  return true;
}
}  // namespace

bool DecodeRecordTabItemsPlain(const uint8_t* src, int32_t count, int64_t fileSize, TRecordTabItem* out,
                               int32_t& live) {
  int32_t found = 0;
  if (!DecodeFrom(src, 0, count, ValidSpan(fileSize), out, found)) return false;
  live += found;
  return true;
}

#if defined(__SSE2__)
// An item in memory is its offset (4 bytes), its flag and 3 bytes of padding,
// which the wide stores write as zero.
static_assert(sizeof(TRecordTabItem) == 8 && offsetof(TRecordTabItem, Offset) == 0 &&
              offsetof(TRecordTabItem, Deleted) == 4 && std::is_trivially_copyable_v<TRecordTabItem>);

bool DecodeRecordTabItems(const uint8_t* src, int32_t count, int64_t fileSize, TRecordTabItem* out, int32_t& live) {
  const uint32_t span = ValidSpan(fileSize);
  if (span == 0) return count == 0;
  const __m128i itemBytes = _mm_set1_epi64x(0xFFFFFFFFFF);  // offset and flag
  const __m128i bias = _mm_set1_epi32(INT32_MIN);           // unsigned compare by a signed one
  const __m128i first = _mm_set1_epi32(kPrologueSize);
  const __m128i last = _mm_xor_si128(_mm_set1_epi32(int32_t(span - 1)), bias);
  __m128i outside = _mm_setzero_si128();
  __m128i liveLanes = _mm_setzero_si128();
  int32_t k = 0;
  // Four items are 20 bytes, read as 16 bytes at 0 and at 10: a step reads
  // 26 bytes, so the last few items are left to the plain loop.
  for (; (k + 4) * kRecordTabItemSize + 6 <= count * kRecordTabItemSize; k += 4) {
    const uint8_t* p = src + std::ptrdiff_t(k) * kRecordTabItemSize;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * kRecordTabItemSize));
    const __m128i items01 = _mm_and_si128(_mm_unpacklo_epi64(a, _mm_srli_si128(a, kRecordTabItemSize)), itemBytes);
    const __m128i items23 = _mm_and_si128(_mm_unpacklo_epi64(b, _mm_srli_si128(b, kRecordTabItemSize)), itemBytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), items01);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 2), items23);
    const __m128 lo = _mm_castsi128_ps(items01), hi = _mm_castsi128_ps(items23);
    const __m128i offsets = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i flags = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i distance = _mm_xor_si128(_mm_sub_epi32(offsets, first), bias);
    outside = _mm_or_si128(outside, _mm_cmpgt_epi32(distance, last));
    liveLanes = _mm_sub_epi32(liveLanes, _mm_cmpeq_epi32(flags, _mm_setzero_si128()));  // +1 per live item
  }
  if (_mm_movemask_epi8(outside) != 0) return false;
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), liveLanes);
  int32_t found = lanes[0] + lanes[1] + lanes[2] + lanes[3];
  if (!DecodeFrom(src, k, count, span, out, found)) return false;
  live += found;
  return true;
}
#else
bool DecodeRecordTabItems(const uint8_t* src, int32_t count, int64_t fileSize, TRecordTabItem* out, int32_t& live) {
  return DecodeRecordTabItemsPlain(src, count, fileSize, out, live);
}
#endif

}  // namespace quillo
