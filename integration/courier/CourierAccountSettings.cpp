#include "integration/courier/CourierAccountSettings.h"

#include <string_view>
#include <vector>

#include "core/TextScrambling.h"
#include "integration/courier/CourierDefaults.h"
#include "platform/IniFiles.h"

namespace quillo {
namespace {

constexpr int kSenderPage = -1;  // loaded and saved with every page

struct TAccountKey {
  int page;
  std::string_view section;
  std::string_view key;
  std::string TCourierAccount::*edit;
  std::string_view defaultValue;
};

// The settings table. The STO password and the ZTO key share the key name
// "suspwd", each in its own section.
const std::vector<TAccountKey>& AccountKeys() {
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

bool OnPage(const TAccountKey& k, int page) { return k.page == kSenderPage || k.page == page; }

}  // namespace

TCourierAccount DefaultCourierAccount() {
  TCourierAccount account;
  for (const TAccountKey& k : AccountKeys()) account.*k.edit = std::string(k.defaultValue);
  return account;
}

void LoadCourierAccount(const std::string& settingsFile, int page, TCourierAccount& account) {
  const TIniFile ini(settingsFile);
  for (const TAccountKey& k : AccountKeys()) {
    if (!OnPage(k, page)) continue;
    account.*k.edit = ini.ValueExists(k.section, k.key)
                          ? DecryptText(ini.ReadString(k.section, k.key, ""), kCourierAccountKey)
                          : std::string(k.defaultValue);
  }
  if (page == kCourierPageSTO) account.PrintTypeIndex = ini.ReadInteger("STDZMD", "PRINTTYPE", 0);
}

void SaveCourierAccount(const std::string& settingsFile, int page, const TCourierAccount& account) {
  std::vector<TIniEntry> entries;
  for (const TAccountKey& k : AccountKeys()) {
    if (!OnPage(k, page)) continue;
    entries.push_back({std::string(k.section), std::string(k.key),
                       EncryptText(account.*k.edit, kCourierAccountKey)});
  }
  if (page == kCourierPageSTO) {
    entries.push_back({"STDZMD", "PRINTTYPE", std::to_string(account.PrintTypeIndex)});
  }
  TIniFile ini(settingsFile);
  ini.SetOwnerOnly(true);
  ini.WriteStrings(entries);
}

std::string STODataDigest(const std::string& settingsFile) {
  std::string digest;
  if (!settingsFile.empty()) {
    digest = DecryptText(TIniFile(settingsFile).ReadString("STDZMD", "datadigest", ""),
                         kCourierAccountKey);
  }
  return digest.empty() ? std::string(kCourierDefaults.STODataDigest) : digest;
}

}  // namespace quillo
