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

// Values an installation may set by hand and the program never writes. Each
// reads as its built-in default (kCourierDefaults) when missing or damaged.
// The STO data digest: [STDZMD] datadigest, scrambled.
std::string STODataDigest(const std::string& settingsFile);

// The YTO base-data request's app secret, app key and user id: [YTDZMD]
// appsecret, appkey and userid, scrambled.
struct TYTOBaseDataKeys {
  std::string AppSecret, AppKey, UserId;
};
TYTOBaseDataKeys YTOBaseDataKeys(const std::string& settingsFile);

// The ZTO mark service's address: [ZTDZMD] markurl, plain.
std::string ZTOMarkUrl(const std::string& settingsFile);

// The YTO account as the withdraw reads it, straight from the file: [YTDZMD]
// basepath, custid and custpwd unscrambled; a missing or damaged key reads
// as empty (no default address).
struct TYTOWithdrawAccount {
  std::string BasePath, CustId, CustPwd;
};
TYTOWithdrawAccount YTOWithdrawAccount(const std::string& settingsFile);

}  // namespace quillo
