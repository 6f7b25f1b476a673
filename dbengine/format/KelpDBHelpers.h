#pragma once
// Small helpers of the table database: slot sizes, name checks, hex texts,
// the registry of caller-owned memory-database streams, random filler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/FieldType.h"

namespace quillo {

class TStream;

// Bytes of a field's slot in a stored record (0 for blob types, whose slot is
// a descriptor counted separately). Any other type raises "General error".
int GetFieldDataSize(int fieldType, int size);

// Blob types: 15-21, 30 and 31.
// Inline: asked for every field of every record read or written.
inline bool IsBlobFieldType(int fieldType) {
  return (fieldType >= ftBlob && fieldType <= ftTypedBinary) || fieldType == ftOraBlob || fieldType == ftOraClob;
}

// Not empty and no byte below 32 (table, field and index names).
bool IsValidDBName(std::string_view name);

// ":" followed by hexadecimal digits only (":" alone is valid too).
bool IsValidMemoryDBName(std::string_view name);

bool IsHexChar(char ch);
bool IsHexText(std::string_view text);

// True when text converts to a 32-bit integer as StrToInt reads it.
bool IsIntegerText(std::string_view text);

// Sets each byte to low + a random number in 0..high-low, from a generator
// seeded by the clock.
void RandomFill(void* buffer, std::size_t count, uint8_t low, uint8_t high);

// Memory databases: the caller owns a stream and registers it; the returned
// name (":" + hex digits) is what the database's FileName holds. The stream
// must outlive its registration.
std::string RegisterMemoryDBStream(TStream* stream);
void UnregisterMemoryDBStream(std::string_view name);
// The stream registered under name (hex digits compared without case), or
// nullptr for a name that is not registered or not a memory name.
TStream* GetMemoryDBStream(std::string_view name);

}  // namespace quillo
