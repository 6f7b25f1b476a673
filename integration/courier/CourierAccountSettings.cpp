/*
 * Maps each account-window edit to a section and key of the settings file through one table, so
 * the default, load and save paths walk the same rows and agree on names. Load and save filter the
 * table to the sender rows plus the rows of the requested page, unscrambling or scrambling each
 * value with the courier key. PRINTTYPE is handled apart, as a plain integer, on the STO page
 * only. The hand-set values go through a separate reader that never writes and falls back to
 * built-in defaults.
 */
#include "integration/courier/CourierAccountSettings.h"

#include <string_view>
#include <vector>

#include "core/text/TextScrambling.h"
#include "integration/courier/CourierDefaults.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

// No courier page uses this value (they are 0, 1 and 2), so OnPage matches these rows for any
// page, even an out-of-range one.
constexpr int kSenderPage = -1;  // loaded and saved with every page

struct TAccountKey {
  int page;
  std::string_view section;
  std::string_view key;
  // The TCourierAccount member this row fills or reads, so one loop serves every field.
  std::string TCourierAccount::*edit;
  std::string_view defaultValue;
};

// The settings table. The STO password and the ZTO key share the key name
// "suspwd", each in its own section.
const std::vector<TAccountKey>& AccountKeys() {
  // Built once, on the first call, and kept for the program's life; the rows' string_views point
  // at literals and at kCourierDefaults.
  static const std::vector<TAccountKey> keys = {
      {kSenderPage, "STDZMD", "JJName", &TCourierAccount::JJNameEdit, ""},
      {kSenderPage, "STDZMD", "JJTel", &TCourierAccount::JJTelEdit, ""},
      {kSenderPage, "STDZMD", "JJMob", &TCourierAccount::JJMobEdit, ""},
      {kSenderPage, "STDZMD", "JJShen", &TCourierAccount::JJShenEdit, ""},
      {kSenderPage, "STDZMD", "JJShi", &TCourierAccount::JJShiEdit, ""},
      {kSenderPage, "STDZMD", "JJQu", &TCourierAccount::JJQuEdit, ""},
      {kSenderPage, "STDZMD", "JJAddress", &TCourierAccount::JJAddressEdit, ""},
      {kCourierPageSTO, "STDZMD", "basepath", &TCourierAccount::STbasepathEdit,
       kCourierDefaults.STOBasePath},
      {kCourierPageSTO, "STDZMD", "cusname", &TCourierAccount::STcusnameEdit, ""},
      {kCourierPageSTO, "STDZMD", "suspwd", &TCourierAccount::STcuspwdEdit, ""},
      {kCourierPageSTO, "STDZMD", "cusite", &TCourierAccount::STcusiteEdit, ""},
      {kCourierPageSTO, "STDZMD", "inputname", &TCourierAccount::STInputEdit, ""},
      {kCourierPageYTO, "YTDZMD", "basepath", &TCourierAccount::YTbasepathEdit,
       kCourierDefaults.YTOOrderUrl},
      {kCourierPageYTO, "YTDZMD", "custid", &TCourierAccount::YTCustIDEdit, ""},
      {kCourierPageYTO, "YTDZMD", "custpwd", &TCourierAccount::YTCustPWDEdit, ""},
      {kCourierPageYTO, "YTDZMD", "mddurl", &TCourierAccount::YTMddUrlEdit,
       kCourierDefaults.YTOBaseDataUrl},
      {kCourierPageZTO, "ZTDZMD", "basepath", &TCourierAccount::ZTUrlEdit,
       kCourierDefaults.ZTOPartnerUrl},
      {kCourierPageZTO, "ZTDZMD", "pid", &TCourierAccount::ZTPartnerEdit, ""},
      {kCourierPageZTO, "ZTDZMD", "suspwd", &TCourierAccount::ZTPWDEdit, ""},
  };
  return keys;
}

// Example: page 1 (YTO) selects the seven sender rows and the four YTDZMD rows.
bool OnPage(const TAccountKey& k, int page) { return k.page == kSenderPage || k.page == page; }

}  // namespace

TCourierAccount DefaultCourierAccount() {
  TCourierAccount account;
  // Rows of every page are applied, so the result holds the default addresses of all three
  // couriers at once.
  for (const TAccountKey& k : AccountKeys()) account.*k.edit = std::string(k.defaultValue);
  return account;
}

void LoadCourierAccount(const std::string& settingsFile, int page, TCourierAccount& account) {
  const TIniFile ini(settingsFile);
  for (const TAccountKey& k : AccountKeys()) {
    if (!OnPage(k, page)) continue;
    // Only an absent key takes the row's default; a present key keeps whatever DecryptText gives
    // for it, even empty text.
    account.*k.edit = ini.ValueExists(k.section, k.key)
                          ? DecryptText(ini.ReadString(k.section, k.key, ""), kCourierAccountKey)
                          : std::string(k.defaultValue);
  }
  // On other pages account.PrintTypeIndex is left as the caller passed it.
  if (page == kCourierPageSTO) account.PrintTypeIndex = ini.ReadInteger("STDZMD", "PRINTTYPE", 0);
}

void SaveCourierAccount(const std::string& settingsFile, int page, const TCourierAccount& account) {
  // The entries are gathered first and written in one WriteStrings call, so the file is replaced
  // once rather than key by key.
  std::vector<TIniEntry> entries;
  for (const TAccountKey& k : AccountKeys()) {
    if (!OnPage(k, page)) continue;
    entries.push_back({std::string(k.section), std::string(k.key),
                       EncryptText(account.*k.edit, kCourierAccountKey)});
  }
  if (page == kCourierPageSTO) {
    // Stored as plain decimal text, the one value here that is not scrambled; LoadCourierAccount
    // reads it back with ReadInteger.
    entries.push_back({"STDZMD", "PRINTTYPE", std::to_string(account.PrintTypeIndex)});
  }
  TIniFile ini(settingsFile);
  ini.SetOwnerOnly(true);
  ini.WriteStrings(entries);
}

namespace {

// A value set by hand: its text (unscrambled when scrambled), or the default
// when it is missing, damaged or empty.
std::string HandSetValue(const std::string& settingsFile, std::string_view section,
                         std::string_view key, bool scrambled, std::string_view defaultValue) {
  std::string value;
  // An empty file name reads nothing, so the value comes back as its default.
  if (!settingsFile.empty()) {
    value = TIniFile(settingsFile).ReadString(section, key, "");
    if (scrambled) value = DecryptText(value, kCourierAccountKey);
  }
  // Example: a key that unscrambles to empty text reads as the default here, while
  // LoadCourierAccount would keep it empty.
  return value.empty() ? std::string(defaultValue) : value;
}

}  // namespace

std::string STODataDigest(const std::string& settingsFile) {
  return HandSetValue(settingsFile, "STDZMD", "datadigest", true, kCourierDefaults.STODataDigest);
}

TYTOBaseDataKeys YTOBaseDataKeys(const std::string& settingsFile) {
  // Braced initialization goes by field order, so these three reads must stay in the order
  // AppSecret, AppKey, UserId.
  return {HandSetValue(settingsFile, "YTDZMD", "appsecret", true, kCourierDefaults.YTOAppSecret),
          HandSetValue(settingsFile, "YTDZMD", "appkey", true, kCourierDefaults.YTOAppKey),
          HandSetValue(settingsFile, "YTDZMD", "userid", true, kCourierDefaults.YTOUserId)};
}

std::string ZTOMarkUrl(const std::string& settingsFile) {
  // false: markurl is read as plain text, without unscrambling.
  return HandSetValue(settingsFile, "ZTDZMD", "markurl", false, kCourierDefaults.ZTOMarkUrl);
}

TYTOWithdrawAccount YTOWithdrawAccount(const std::string& settingsFile) {
  TYTOWithdrawAccount account;
  // With no file name all three fields stay empty; no default address is put in, unlike
  // HandSetValue.
  if (settingsFile.empty()) return account;
  const TIniFile ini(settingsFile);
  // No default is applied: a missing key is read as empty text before it is unscrambled.
  auto read = [&ini](std::string_view key) {
    return DecryptText(ini.ReadString("YTDZMD", key, ""), kCourierAccountKey);
  };
  account.BasePath = read("basepath");
  account.CustId = read("custid");
  account.CustPwd = read("custpwd");
  return account;
}

}  // namespace quillo
