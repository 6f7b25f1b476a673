#pragma once
// Sort keys of in-memory records: the values of the index fields turned into
// bytes whose plain byte order (memcmp, then length) is the order the dataset
// shows. Keys of several fields are the keys of each appended in turn.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/FieldType.h"

namespace quillo {

// Whether a field of this type can be a sort field.
bool CanSortOn(TFieldType type);

// Appends the key of one field value to key. native is the field's native
// slot (TField's native forms; String and FixedChar GBK up to the first NUL),
// missing bytes reading as zero;
// blobText the GBK text of a Memo or FmtMemo field. A field without a value
// sorts before every value. Texts sort in the program's case-sensitive
// collation, numbers, dates and times by value, False before True.
void AppendSortKey(std::string& key, TFieldType type, bool hasValue, std::string_view native,
                   std::string_view blobText);

}  // namespace quillo
