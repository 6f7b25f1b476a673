#pragma once
// What the courier client tests share: a program folder with its "Log"
// folder and settings file, the real HTTP client, the clock frozen at
// 2013-05-06 08:04:09.500, the four HTTP clients, an account window that a
// test can close, an order row, and the log lines as written. After every
// test no log file may hold any of secrets_, in clear or encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "integration/courier/CourierContext.h"
#include "integration/courier/CourierHttpClients.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/text/DateTime.h"
#include "platform/text/TextCodec.h"
#include "support/LocalHttpServer.h"

namespace quillo::testing {

inline constexpr const char* kLogStamp = "[2013-05-06 08:04:09.500] ";

// The request as the data module's HTTP clients have always sent it.
inline void ExpectIndyRequest(const httplib::Request& req, const std::string& path) {
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, path);
  EXPECT_EQ(req.version, "HTTP/1.0");
  EXPECT_EQ(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.get_header_value("Accept"), "text/html, */*");
  EXPECT_EQ(req.get_header_value("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_FALSE(req.has_header("Cookie"));
  EXPECT_FALSE(req.has_header("Expect"));
}

struct OrderValues {
  std::string SName = "李四", SDW = "O'Brien \\ 店", SAddress = "浙江省 杭州市 西湖区 文三路 90号";
  std::string SPhone = "0571-8888", SMobile, SSPName = "红裙", SOrderID = "T100;T101";
  std::string SKDDH = "268000000001", KFNAME;
  double SJS = 2;
};

class CourierTestBench : public ::testing::Test {
 protected:
  CourierTestBench() {
    std::filesystem::create_directory(folder_ / "Log");
    context_.LogPath = folder_ / "Log/";
    context_.SettingsFile = folder_ / "QuilloSet.ini";
    context_.Account = [this]() -> std::optional<TCourierAccount> {
      if (!accountOpen_) return std::nullopt;
      return account_;
    };
    account_.JJNameEdit = "王五";
    account_.JJTelEdit = "021-5555";
    account_.JJMobEdit = "13900000000";
    account_.JJShenEdit = "上海";
    account_.JJShiEdit = "上海市";
    account_.JJQuEdit = "浦东新区";
    account_.JJAddressEdit = "张江路1号";
  }

  ~CourierTestBench() override {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Log")) {
      const std::string text = GbkToUtf8(testing::ReadFile(entry.path().string()));
      for (const std::string& secret : secrets_) {
        EXPECT_EQ(text.find(secret), std::string::npos) << entry.path() << ": " << text;
      }
    }
  }

  bool LogExists(const std::string& name) const {
    return std::filesystem::exists(folder_ / ("Log/" + name));
  }

  // The lines of a log file, without their CR LF.
  std::vector<std::string> LogLines(const std::string& name) const {
    if (!LogExists(name)) return {};
    const std::string text = GbkToUtf8(testing::ReadFile(folder_ / ("Log/" + name)));
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find("\r\n", from);
      lines.push_back(text.substr(from, end - from));
      from = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  // The texts of a log's lines after their stamp (a line without the stamp
  // is kept whole, so a comparison shows it).
  std::vector<std::string> LogTexts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const std::string& line : LogLines(name)) {
      texts.push_back(line.starts_with(kLogStamp) ? line.substr(std::string(kLogStamp).size())
                                                  : line);
    }
    return texts;
  }

  void RemoveLogs() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Log")) {
      std::filesystem::remove(entry.path());
    }
  }

  // One order row of fhm's fields the clients read and write.
  static std::unique_ptr<TMemoryDataSet> Row(const OrderValues& v = {}) {
    auto ds = std::make_unique<TMemoryDataSet>();
    for (const char* name : {"SName", "SDW", "SAddress", "SPhone", "SMobile", "SSPName",
                             "SOrderID", "SKDDH", "KFNAME"}) {
      ds->FieldDefs().Add(name, ftString, 200);
    }
    ds->FieldDefs().Add("SJS", ftFloat);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("SName").SetAsString(v.SName);
    ds->FieldByName("SDW").SetAsString(v.SDW);
    ds->FieldByName("SAddress").SetAsString(v.SAddress);
    ds->FieldByName("SPhone").SetAsString(v.SPhone);
    ds->FieldByName("SMobile").SetAsString(v.SMobile);
    ds->FieldByName("SSPName").SetAsString(v.SSPName);
    ds->FieldByName("SOrderID").SetAsString(v.SOrderID);
    ds->FieldByName("SKDDH").SetAsString(v.SKDDH);
    ds->FieldByName("KFNAME").SetAsString(v.KFNAME);
    ds->FieldByName("SJS").SetAsFloat(v.SJS);
    ds->Post();
    return ds;
  }

  // A port nobody listens on any more.
  static int DeadPort() {
    LocalHttpServer gone;
    gone.Start();
    return gone.Port();
  }

  testing::TempFolder folder_;
  CurlHttpClient curl_;
  ScopedHttpClient install_{curl_};
  ScopedClock clock_{EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 500)};
  TCourierHttpClients clients_;
  TCourierAccount account_;
  bool accountOpen_ = true;
  TCourierContext context_;
  std::vector<std::string> secrets_;
};

}  // namespace quillo::testing
