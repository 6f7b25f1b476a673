#pragma once
// The text order of the database. Index keys, filter comparisons and LIKE all
// compare texts with one ICU collation fixed by the program (Chinese, pinyin
// order), never with the process locale, so a database file sorts the same on
// every machine. Texts are UTF-8; ill-formed bytes compare as U+FFFD.
//
// Two variants: with case (ICU's tertiary strength) and without case, which
// folds the case of each character and then compares the same way, so it
// ignores case and nothing else: full-width and half-width forms, for one,
// stay different.
//
// Each thread uses its own collator objects; the functions are safe to call
// from any thread and, apart from first use in a thread, allocate nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Collation order of A and B: -1, 0 or 1.
int CompareLocaleTexts(std::string_view A, std::string_view B, bool CaseInsensitive);

// The engine's text comparison for keys and filters: the whole texts, or with
// Partial only the first Length characters of each (a text shorter than that
// compares whole; a negative Length means the whole texts). Length counts
// characters (code points), not bytes. Result -1, 0 or 1.
int CompareDBStrings(std::string_view S1, std::string_view S2, bool Partial, int Length,
                     bool CaseInsensitive);

// Number of characters (code points) of a UTF-8 text, as CompareDBStrings counts them.
int Utf8CharCount(std::string_view Text);

// Bytes whose plain byte order (memcmp, then length) is the collation order of
// Text; equal keys exactly for texts that compare equal. For callers that
// compare one text against many, e.g. cached index keys.
std::string CollationSortKey(std::string_view Text, bool CaseInsensitive);

// Class of a single character under the collation: two characters compare
// equal exactly when their classes are equal. Classes are numbered per thread,
// so compare only classes obtained in the same thread.
uint32_t CharCollationClass(char32_t Ch, bool CaseInsensitive);

// The classes of the characters of a UTF-8 text, one per character, into Out
// (replacing its content; ill-formed bytes count as U+FFFD).
void Utf8CollationClasses(std::string_view Text, bool CaseInsensitive, std::vector<uint32_t>& Out);

}  // namespace quillo
