/*
 * Tests saving and loading per-courier account settings in an INI file, read back both through the
 * loader and as raw stored text. Each test gets a fresh temporary folder, and `file_` names a
 * settings file inside it that exists only once something is saved or written. `Filled` builds an
 * account with every courier page filled in. Saving one page and reading raw keys shows which
 * sections and keys that page owns. The tests also cover damaged stored values, built-in fallbacks
 * for values the program only reads, and masking of secrets in logged text.
 */
#include "integration/courier/CourierAccountSettings.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "core/text/TextScrambling.h"
#include "integration/courier/CourierDefaults.h"
#include "integration/courier/SecretMask.h"
#include "platform/files/IniFiles.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

class CourierAccountSettings : public ::testing::Test {
 protected:
  // Returns the stored text without decrypting it; the "<missing>" default tells an absent key
  // apart from one stored as an empty string.
  std::string Raw(const char* section, const char* key) const {
    return TIniFile(file_).ReadString(section, key, "<missing>");
  }
  // Starts from the defaults and sets the shared sender fields plus the fields of all three pages,
  // so a test can see which of them a single page's save actually writes.
  static TCourierAccount Filled() {
    TCourierAccount a = DefaultCourierAccount();
    a.JJNameEdit = "王五";
    a.JJTelEdit = "021-5555";
    a.JJAddressEdit = "张江路 1号";
    a.STcusnameEdit = "客户";
    a.STcuspwdEdit = "pw'1";
    a.STbasepathEdit = "http://10.0.0.5/sto/";
    a.PrintTypeIndex = 1;
    a.YTCustIDEdit = "K100";
    a.YTCustPWDEdit = "ykey";
    a.ZTPartnerEdit = "P9";
    a.ZTPWDEdit = "zkey";
    return a;
  }
  testing::TempFolder folder_;
  std::string file_ = folder_ / "QuilloSet.ini";
};

TEST_F(CourierAccountSettings, FirstUseShowsTheDefaults) {
  // The URL fields take their built-in default only on the page being loaded; on the other pages
  // they stay empty.
  for (int page : {kCourierPageSTO, kCourierPageYTO, kCourierPageZTO}) {
    TCourierAccount a;
    LoadCourierAccount(file_, page, a);
    EXPECT_EQ(a.JJNameEdit, "");
    EXPECT_EQ(a.PrintTypeIndex, 0);
    EXPECT_EQ(a.STbasepathEdit, page == kCourierPageSTO ? kCourierDefaults.STOBasePath : "");
    EXPECT_EQ(a.YTbasepathEdit, page == kCourierPageYTO ? kCourierDefaults.YTOOrderUrl : "");
    EXPECT_EQ(a.YTMddUrlEdit, page == kCourierPageYTO ? kCourierDefaults.YTOBaseDataUrl : "");
    EXPECT_EQ(a.ZTUrlEdit, page == kCourierPageZTO ? kCourierDefaults.ZTOPartnerUrl : "");
  }
  EXPECT_FALSE(std::filesystem::exists(file_));  // reading writes nothing
}

TEST_F(CourierAccountSettings, SavesScrambledAndReadsBackEqual) {
  const TCourierAccount a = Filled();
  // Each save scrambles from a new random start byte, so two saves match by
  // chance once in 256; over four saves the stored texts must not all agree.
  std::set<std::string> passwords, names;
  // Four saves must not all agree; with a 1-in-256 match per pair, all four agree by chance about
  // once in 256 cubed (about 16.8 million) runs.
  for (int save = 0; save < 4; ++save) {
    SaveCourierAccount(file_, kCourierPageSTO, a);
    passwords.insert(Raw("STDZMD", "suspwd"));
    names.insert(Raw("STDZMD", "JJName"));
  }
  EXPECT_GT(passwords.size(), 1u);
  EXPECT_GT(names.size(), 1u);
  // Stored values reverse through DecryptText with the account key, while PRINTTYPE is stored as
  // plain digits.
  EXPECT_EQ(DecryptText(Raw("STDZMD", "suspwd"), kCourierAccountKey), "pw'1");
  EXPECT_EQ(Raw("STDZMD", "PRINTTYPE"), "1");
  EXPECT_EQ(Raw("STDZMD", "inputname"), "");  // an empty edit is stored empty
  EXPECT_EQ(Raw("STDZMD", "datadigest"), "<missing>");  // never written

  TCourierAccount back;
  LoadCourierAccount(file_, kCourierPageSTO, back);
  EXPECT_EQ(back.JJNameEdit, "王五");
  EXPECT_EQ(back.JJAddressEdit, "张江路 1号");
  EXPECT_EQ(back.STcuspwdEdit, "pw'1");
  EXPECT_EQ(back.STbasepathEdit, "http://10.0.0.5/sto/");
  EXPECT_EQ(back.PrintTypeIndex, 1);
  EXPECT_EQ(back.YTCustIDEdit, "");  // another courier's page is not loaded

  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // a new settings file is the owner's alone
  // No account value can be read from the file as it stands.
  const std::string bytes = testing::ReadFile(file_);
  // The raw bytes must contain neither the password, the non-ASCII name, nor the host in the base
  // path, so URLs are scrambled as well.
  for (const char* secret : {"pw'1", "客户", "10.0.0.5"}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  }
}

TEST_F(CourierAccountSettings, EachPageTouchesOnlyItsOwnKeys) {
  SaveCourierAccount(file_, kCourierPageYTO, Filled());
  // A YTO save leaves every STO-only key absent and never creates the ZTO section.
  for (const char* key : {"basepath", "cusname", "suspwd", "cusite", "inputname", "PRINTTYPE"}) {
    EXPECT_EQ(Raw("STDZMD", key), "<missing>") << key;
  }
  EXPECT_FALSE(TIniFile(file_).SectionExists("ZTDZMD"));
  EXPECT_EQ(DecryptText(Raw("YTDZMD", "custpwd"), kCourierAccountKey), "ykey");
  // The sender's telephone is still written under STDZMD by a YTO save, so the shared sender
  // fields live in that section whichever page is saved.
  EXPECT_EQ(DecryptText(Raw("STDZMD", "JJTel"), kCourierAccountKey), "021-5555");

  SaveCourierAccount(file_, kCourierPageZTO, Filled());
  EXPECT_EQ(DecryptText(Raw("ZTDZMD", "suspwd"), kCourierAccountKey), "zkey");
  EXPECT_EQ(Raw("STDZMD", "suspwd"), "<missing>");  // same key name, other section

  TCourierAccount yto;
  LoadCourierAccount(file_, kCourierPageYTO, yto);
  EXPECT_EQ(yto.YTCustPWDEdit, "ykey");
  // Loading the YTO page leaves the other pages' fields empty even though they are stored in the
  // file.
  EXPECT_EQ(yto.ZTPWDEdit, "");
  EXPECT_EQ(yto.STbasepathEdit, "");
}

TEST_F(CourierAccountSettings, ADamagedValueGivesAnEmptyEditAndTheDigestItsDefault) {
  TIniFile ini(file_);
  // These texts are not valid scrambled values, so decrypting them fails.
  ini.WriteStrings({{"STDZMD", "cusname", "XYZ"}, {"STDZMD", "basepath", "ABC"},
                    {"STDZMD", "JJName", "0"}});
  TCourierAccount a;
  LoadCourierAccount(file_, kCourierPageSTO, a);
  EXPECT_EQ(a.STcusnameEdit, "");
  EXPECT_EQ(a.STbasepathEdit, "");  // present but damaged: empty, not the default
  EXPECT_EQ(a.JJNameEdit, "");

  // STODataDigest gives the built-in digest when the key is absent, when the stored value is
  // damaged ("zz"), or when the path is empty, and gives the decrypted value only when one
  // decrypts.
  EXPECT_EQ(STODataDigest(file_), kCourierDefaults.STODataDigest);
  ini.WriteString("STDZMD", "datadigest", "zz");
  EXPECT_EQ(STODataDigest(file_), kCourierDefaults.STODataDigest);
  ini.WriteString("STDZMD", "datadigest", EncryptText("0123abcd", kCourierAccountKey));
  EXPECT_EQ(STODataDigest(file_), "0123abcd");
  EXPECT_EQ(STODataDigest(""), kCourierDefaults.STODataDigest);
}

TEST_F(CourierAccountSettings, HandSetValuesFallBackToTheBuiltInOnes) {
  // Compares the YTO base-data keys and the ZTO mark URL read from the file against expected
  // values.
  auto check = [this](const char* appSecret, const char* appKey, const char* userId,
                      const char* markUrl) {
    const TYTOBaseDataKeys keys = YTOBaseDataKeys(file_);
    EXPECT_EQ(keys.AppSecret, appSecret);
    EXPECT_EQ(keys.AppKey, appKey);
    EXPECT_EQ(keys.UserId, userId);
    EXPECT_EQ(ZTOMarkUrl(file_), markUrl);
  };
  // With no file, every value is the built-in one.
  check("Rb8xKe", "hTm2ub", "placeholders", "http://zto-mark.example.com/zto/api_utf8/mark");
  TIniFile ini(file_);
  // The scrambled appsecret and userid replace the built-ins, the undecryptable appkey falls back
  // to its built-in, and markurl is stored and read as plain text.
  ini.WriteStrings({{"YTDZMD", "appsecret", EncryptText("s1", kCourierAccountKey)},
                    {"YTDZMD", "appkey", "damaged"},
                    {"YTDZMD", "userid", EncryptText("abcdefghijkl", kCourierAccountKey)},
                    {"ZTDZMD", "markurl", "http://10.0.0.9/zto/api_utf8/mark"}});
  check("s1", "hTm2ub", "abcdefghijkl", "http://10.0.0.9/zto/api_utf8/mark");

  // The program never writes them, nor the withdraw's own reading.
  SaveCourierAccount(file_, kCourierPageYTO, Filled());
  SaveCourierAccount(file_, kCourierPageZTO, Filled());
  check("s1", "hTm2ub", "abcdefghijkl", "http://10.0.0.9/zto/api_utf8/mark");
  // The withdraw account comes from the custid, custpwd and base path the YTO save wrote; the base
  // path is the default order URL that Filled kept.
  const TYTOWithdrawAccount withdraw = YTOWithdrawAccount(file_);
  EXPECT_EQ(withdraw.CustId, "K100");
  EXPECT_EQ(withdraw.CustPwd, "ykey");
  EXPECT_EQ(withdraw.BasePath, kCourierDefaults.YTOOrderUrl);
  EXPECT_EQ(YTOWithdrawAccount(folder_ / "none.ini").BasePath, "");  // no default here
}

// Each added secret is found as typed, fully form-encoded, with only some marks encoded, and with
// a backslash before the quote; every form becomes "******". The empty secret masks nothing, as
// the unchanged "nothing here" shows.
TEST(SecretMask, MasksSecretsAsTypedAndAsEncoded) {
  TSecretMask mask;
  mask.Add("p w'&中");
  mask.Add("");
  EXPECT_EQ(mask.Apply("a p w'&中 b p+w%27%26%E4%B8%AD c p+w'%26%E4%B8%AD d p w\\'&中"),
            "a ****** b ****** c ****** d ******");
  EXPECT_EQ(mask.Apply("nothing here"), "nothing here");
}

}  // namespace
}  // namespace quillo
