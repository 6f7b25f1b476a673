#pragma once
// The encodings of the courier requests. All work on bytes: the caller
// passes the bytes the service expects (UTF-8 as the program's text, or its
// GBK form where a request names no conversion).
#include <string>
#include <string_view>

#include "platform/text/Md5.h"  // Md5Hex, Md5Raw: the couriers sign with them

namespace quillo {

// The forced form-value encoding of the STO client: a blank becomes "+",
// ASCII letters and digits stay, every other byte becomes "%XX".
std::string FormEncodeValue(std::string_view bytes);

// The value encoding of the YTO and ZTO clients: as FormEncodeValue, but the
// characters * @ . _ - $ ! ' ( ) stay as they are.
std::string UrlEncodeValue(std::string_view bytes);

// The raw form of the YTO base-data body: only the four characters that
// would cut or alter a form field ("&", "=", "%", "+") become "%XX"; blanks,
// quotes, brackets and Chinese stay as the service has always received them.
std::string EscapeFormDelimiters(std::string_view text);

// Text as the content of an XML element: "&", "<" and ">" become entities,
// a carriage return "&#13;" (so a parser keeps it), and the other characters
// XML forbids (controls but tab and line feed) are dropped.
std::string XmlEscaped(std::string_view text);

// Standard Base64 with "=" fill and a CR LF after every 76 output characters
// (also after the last group when the length is a multiple of 76).
std::string Base64Lines76(std::string_view bytes);

// A value made safe inside a single-quoted string of a lenient JSON text:
// "\" becomes "\\", "'" becomes "\'", a character below code 32 a blank.
std::string EscapeSingleQuoted(std::string_view text);

// The text as a double-quoted JSON string ("\"", "\\" and control
// characters escaped; other characters as they are).
std::string JsonQuoted(std::string_view text);


}  // namespace quillo
