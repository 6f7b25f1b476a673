// Feeds arbitrary bytes to the lenient JSON reader of the courier replies.
// Any outcome but its own error is a fault, and so is a value whose JSON
// text does not read back as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "integration/courier/CourierEncoding.h"
#include "integration/courier/LenientJson.h"

using quillo::TLenientJson;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TLenientJson v =
        TLenientJson::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = v.AsText();
    (void)v.AsFlag();
    switch (v.Kind()) {
      case TLenientJson::TKind::Object:
      case TLenientJson::TKind::Array:
        if (TLenientJson::Parse(text).AsText() != text) std::abort();
        break;
      case TLenientJson::TKind::String:
        if (TLenientJson::Parse(quillo::JsonQuoted(text)).AsText() != text) std::abort();
        break;
      default:
        break;
    }
    if (v.Kind() == TLenientJson::TKind::Object && v.Has("data")) (void)v["data"].AsText();
  } catch (const quillo::ELenientJsonError&) {
  }
  return 0;
}
