#pragma once
// The electronic-waybill accounts in "QuilloSet.ini": sections [STDZMD],
// [YTDZMD] and [ZTDZMD], every value scrambled with the courier key except
// [STDZMD] PRINTTYPE. The sender values live in [STDZMD] for all three
// couriers; each courier's page is loaded and saved only when that courier's
// page is shown (the account window's Tag).
#include <string>

#include "integration/courier/CourierAccount.h"

namespace quillo {

inline constexpr int kCourierPageSTO = 0;
inline constexpr int kCourierPageYTO = 1;
inline constexpr int kCourierPageZTO = 2;

// The window's values before anything is loaded: the default addresses,
// every other edit empty, print type 0.
TCourierAccount DefaultCourierAccount();

// Reads the sender values and the keys of page into account. A missing key
// gives the default (the address edits' defaults, else empty); a value that
// does not unscramble gives an empty text.
void LoadCourierAccount(const std::string& settingsFile, int page, TCourierAccount& account);

// Writes the sender values and the keys of page, scrambled (the scrambling
// starts from a random value, so every save stores new texts), in one
// replacement of the file. A file it creates is readable by its owner only.
// Raises EIniFileException when the file cannot be written.
void SaveCourierAccount(const std::string& settingsFile, int page, const TCourierAccount& account);

// The STO data digest: [STDZMD] datadigest unscrambled, or the built-in
// value when it is missing or damaged. Never written by the program.
std::string STODataDigest(const std::string& settingsFile);

}  // namespace quillo
