#pragma once
// Decoding the items of a record-tab chunk (a record's offset and its deleted
// flag, 5 bytes each) into the table's record tab. A table of 100 000 records
// decodes 100 000 items at every first open, so the items are taken four at a
// time with SSE2 where the machine has it; the plain loop does the rest and
// gives the same items and answers.
#include <cstdint>

#include "dbengine/format/KelpDBFormat.h"

namespace quillo {

// Writes count items from src to out and adds those not flagged deleted to
// live. False when an offset lies before the prologue's end or at or past
// fileSize (out then holds what was decoded, live is unchanged).
bool DecodeRecordTabItems(const uint8_t* src, int32_t count, int64_t fileSize, TRecordTabItem* out, int32_t& live);
// The same, one item at a time.
bool DecodeRecordTabItemsPlain(const uint8_t* src, int32_t count, int64_t fileSize, TRecordTabItem* out,
                               int32_t& live);

}  // namespace quillo
