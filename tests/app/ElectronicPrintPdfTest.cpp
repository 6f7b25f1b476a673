// End to end: three ticked orders printed from the order list on a delivered
// electronic template. The real account window asks for the seller's
// account, the real courier clients send the orders to fixture services on
// 127.0.0.1, and the accepted orders print to a PDF file with their waybill
// numbers and marks; the refused one is neither marked nor printed, and a
// second print sends only that one.
#include <gtest/gtest.h>

#include <fstream>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/AppTestSupport.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/DataModuleFixture.h"
#include "core/OrderListStub.h"
#include "integration/CourierFixtureService.h"
#include "integration/courier/DataModuleCouriers.h"
#include "integration/print/ElectronicBranch.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "platform/text/TextCodec.h"
#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtReportServices.h"
#include "support/PdfReaders.h"

namespace quillo {
namespace {

using testing::PdfText;

// A substring test, used on the text read back from a PDF and on prompt messages.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts with three ticked orders without waybill numbers, sends them through an
// electronic template to fixture services and reads the stored fields and the PDF text.
class ElectronicPrintPdfTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Logs() iterates this folder, so it must exist even when no courier client has written a log
    // yet.
    std::filesystem::create_directory(Path("Log"));  // the courier clients' logs
    InstallQtReportServices();
    RegisterProgramWindows(dialogs);
    // The couriers, the print road and the electronic branch all hold the data module, so they are
    // built after the base SetUp and reset in reverse order in TearDown.
    couriers = std::make_unique<TDataModuleCouriers>(*dm);
    road = std::make_unique<TReportPrintRoad>(*dm);
    branch = std::make_unique<TElectronicBranch>(*dm);
    // Once installed, the road sends electronic templates through the branch and its courier
    // clients.
    branch->InstallInto(*road);
    main.PCCB2_1.SetChecked(true);
    main.PCCB3_1.SetChecked(true);
    main.PNCB12.SetChecked(true);  // the destination mark is printed
    main.CNameEdit.SetText("李寄件");  // a sender, so no job warns of an empty one
    program.RepVarType = "A";
    // Each order is ticked (SEL), has an empty waybill number (SKDDH) and the order ID "T" plus
    // its name; bhs keeps the keys in the order added, so bhs[0], bhs[1] and bhs[2] are 甲一, 乙二 and
    // 丙三.
    for (const char* name : {"甲一", "乙二", "丙三"}) {
      bhs.push_back(Add("fhm", {{"SName", name}, {"SAddress", std::string("浙江省 杭州市 西湖区 ") + name + "路1号"},
                                {"SMobile", "13800138000"}, {"SEL", true}, {"SKDDH", ""},
                                {"SOrderID", std::string("T") + name}}));
    }
    // The order list's rows are sorted by BH, matching the print's own order, so queued service
    // answers go to the orders in that order.
    list.rows = Table("fhm", {}, "BH");
    windows.OrderList = &list;
  }
  void TearDown() override {
    branch.reset();
    road.reset();
    couriers.reset();
    DataModuleTest::TearDown();
  }

  // Prints the ticked orders into pdf; the account window is filled by fill
  // and closed with SetBtn (OK) or its close box.
  void Print(const std::string& templateName, const std::string& pdf,
             std::function<void(QDialog*)> fill, bool ok = true) {
    // The PDF target is installed only for this one print, and each call writes its own file.
    QtPrintTargetPort target(pdf);
    ScopedPort<TPrintTargetPort> scopedTarget(target);
    // The handler must be in place before the print starts, because the account window is modal
    // and the print waits on it.
    apptest::WhenShown<QDialog>([fill, ok](QDialog* window) {
      EXPECT_EQ(window->objectName(), "DZMDPrintForm");
      if (fill) fill(window);
      if (const char* keep = std::getenv("QUILLO_RENDER_DIR")) {
        window->grab().save(QString::fromStdString(std::string(keep) + "/account-window.png"));
      }
      // SetBtn is the window's OK button; reject() is what the close box does.
      if (ok) {
        QTest::mouseClick(window->findChild<QPushButton*>("SetBtn"), Qt::LeftButton);
      } else {
        window->reject();
      }
    });
    // Only rows with SEL=True are printed, sorted by BH. The call is expected to succeed even when
    // the window is cancelled.
    EXPECT_TRUE(road->LoadMyReportALLDB(templateName, "SEL=True", "BH")) << Logs();
  }
  // The courier clients' log lines, for a failure's message.
  std::string Logs() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(Path("Log"))) {
      std::ifstream in(entry.path(), std::ios::binary);
      // The log files are GBK, so they are converted before going into a UTF-8 failure message.
      text += entry.path().filename().string() + ": " +
              GbkToUtf8(std::string(std::istreambuf_iterator<char>(in), {})) + "\n";
    }
    return text;
  }
  static void Type(QDialog* window, const char* edit, const std::string& text) {
    auto* line = window->findChild<QLineEdit*>(edit);
    ASSERT_NE(line, nullptr) << edit;
    const QString typed = QString::fromStdString(text);
    line->setText(typed);
    // setText alone does not emit textEdited in Qt, so without this signal the form state would
    // keep its old value.
    emit line->textEdited(typed);  // as a user's typing reaches the binder
  }
  // Returns "waybill number|mark|KFNAME": "530000000001|苏州|TSOK" for an accepted order, "||" for
  // one that was never changed.
  std::string Stored(int32_t bh) {
    auto t = Table("fhm", "BH=" + std::to_string(bh));
    return t->FieldByName("SKDDH").AsString() + "|" + t->FieldByName("SMDD").AsString() + "|" +
           t->FieldByName("KFNAME").AsString();
  }

  // A fixed printer list with one printer, so nothing depends on the printers of the machine.
  ScriptedPrinters printers{{"仓库"}, "仓库"};
  ScopedPrinterPort scopedPrinters{printers};
  // Each Scoped* member installs its port for the fixture's lifetime. Members are destroyed in
  // reverse order, so the ports are removed after the couriers, road and branch have been reset in
  // TearDown.
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry{registry};
  QtDialogs dialogs;
  ScopedPort<DialogPort> scopedDialogs{dialogs};
  // A real HTTP client, so requests really reach the fixture services on 127.0.0.1.
  CurlHttpClient http;
  ScopedHttpClient scopedHttp{http};
  std::unique_ptr<TDataModuleCouriers> couriers;
  std::unique_ptr<TReportPrintRoad> road;
  std::unique_ptr<TElectronicBranch> branch;
  datamtest::OrderListStub list;
  std::vector<int32_t> bhs;
};

// The fixture answers requests in queue order: the first and third orders are accepted and the
// second is refused for an incomplete address.
TEST_F(ElectronicPrintPdfTest, ZtoPrintsTheAcceptedOrdersAndSendsTheRefusedOneAgain) {
  testing::CourierFixtureService partner{R"(/client/interface\.php)"};
  partner.Queue(R"({"result":true,"keys":{"mailno":"530000000001","mark":"苏州"}})");
  partner.Queue(R"({"result":false,"remark":"地址不全"})");
  partner.Queue(R"({"result":true,"keys":{"mailno":"530000000003","mark":"温州"}})");
  auto fill = [&](QDialog* w) {
    Type(w, "ZTUrlEdit", partner.Url("/client/interface.php"));
    Type(w, "ZTPartnerEdit", "1000000001");
    Type(w, "ZTPWDEdit", "KEY123");
  };

  // The close box: nothing sent, nothing printed.
  Print("中通电子快递单", Path("cancel.pdf"), nullptr, false);
  // A cancelled account window sends no request and writes no file.
  EXPECT_EQ(partner.Seen().size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("cancel.pdf")));

  Print("中通电子快递单", Path("zto.pdf"), fill);
  // One request for each ticked order.
  ASSERT_EQ(partner.Seen().size(), 3u) << Logs();
  EXPECT_EQ(Stored(bhs[0]), "530000000001|苏州|TSOK");
  // The refused order is left untouched: no number, no mark, no KFNAME, and it is not printed.
  EXPECT_EQ(Stored(bhs[1]), "||");
  EXPECT_EQ(Stored(bhs[2]), "530000000003|温州|TSOK");
  const std::string text = PdfText(Path("zto.pdf"));
  EXPECT_TRUE(Has(text, "甲一") && Has(text, "530000000001") && Has(text, "苏州")) << text;
  EXPECT_TRUE(Has(text, "丙三") && Has(text, "530000000003") && Has(text, "温州")) << text;
  EXPECT_FALSE(Has(text, "乙二")) << text;
  if (const char* keep = std::getenv("QUILLO_RENDER_DIR")) {
    // Renders page one as a PNG at 80 dpi into the render folder.
    std::system(("pdftoppm -r 80 -png -f 1 -l 1 '" + Path("zto.pdf") + "' '" + keep + "/e-waybill'").c_str());
  }

  // Only the refused order still lacks a number, so one more answer is enough. The total goes from
  // three to four requests, which shows that the numbered orders are not sent again.
  partner.Queue(R"({"result":true,"keys":{"mailno":"530000000002","mark":"杭州"}})");
  Print("中通电子快递单", Path("zto2.pdf"), fill);
  EXPECT_EQ(partner.Seen().size(), 4u);
  EXPECT_EQ(Stored(bhs[1]), "530000000002|杭州|TSOK");
  EXPECT_TRUE(Has(PdfText(Path("zto2.pdf")), "530000000002"));
}

// Only the first order stays ticked, so a single request is made. Its goods are twelve
// CRLF-separated lines, more than the goods area can show.
TEST_F(ElectronicPrintPdfTest, ACutGoodsListSaysHowManyLinesItDoesNotShow) {
  std::string goods;
  for (int i = 1; i <= 12; ++i) goods += "商品" + std::to_string(i) + " 数量1\r\n";
  auto first = Table("fhm", "BH=" + std::to_string(bhs[0]));
  first->Edit();
  first->FieldByName("SSPName").SetAsString(goods);
  first->Post();
  for (int32_t other : {bhs[1], bhs[2]}) {
    auto row = Table("fhm", "BH=" + std::to_string(other));
    row->Edit();
    row->FieldByName("SEL").SetAsBoolean(false);
    row->Post();
  }
  main.PNCB4.SetChecked(true);  // the goods are printed
  testing::CourierFixtureService partner{R"(/client/interface\.php)"};
  partner.Queue(R"({"result":true,"keys":{"mailno":"530000000001","mark":"苏州"}})");
  Print("中通电子快递单", Path("cut.pdf"), [&](QDialog* w) {
    Type(w, "ZTUrlEdit", partner.Url("/client/interface.php"));
    Type(w, "ZTPartnerEdit", "1000000001");
    Type(w, "ZTPWDEdit", "KEY123");
  });
  const std::string text = PdfText(Path("cut.pdf"));
  EXPECT_TRUE(Has(text, "商品1 数量1")) << text;
  // Twelve lines go in, but the last ones are cut from the page.
  EXPECT_FALSE(Has(text, "商品12")) << text;
  // Seven of twelve lines fit: the last one shown counts the five below.
  EXPECT_TRUE(Has(text, "商品7 数量1…还有5行")) << text;
  testing::KeepFirstPage(Path("cut.pdf"), "cut-e-waybill", 100);
}

// STO first returns one comma-separated number for each order and then takes one upload per order,
// so there are four requests. The uploads for 甲一 and 丙三 succeed, with "success" sent as the string
// "true"; the upload for 乙二 fails.
TEST_F(ElectronicPrintPdfTest, StoNumbersAndUploadsThroughTheService) {
  testing::CourierFixtureService sto{R"(/sto/.*)"};
  sto.Queue(R"({"success":true,"data":"268000000001,268000000002,268000000003","message":""})");
  sto.Queue(R"({"success":"true","data":"[{'expno':'268000000001','orderno':'T甲一','bigchar':'沪-浦东'}]"})");
  sto.Queue(R"({"success":false,"message":"地址有误"})");
  sto.Queue(R"({"success":"true","data":"[{'expno':'268000000003','orderno':'T丙三','bigchar':'苏-南京'}]"})");
  auto fill = [&](QDialog* w) {
    Type(w, "STbasepathEdit", sto.Url("/sto/"));
    Type(w, "STcusnameEdit", "客户甲");
    Type(w, "STcuspwdEdit", "pw");
  };
  Print("申通电子快递单", Path("sto.pdf"), fill);
  EXPECT_EQ(sto.Seen().size(), 4u);
  // The mark is stored as "-" followed by bigchar. A failed upload keeps its number, stores "-"
  // alone and marks KFNAME TSERR.
  EXPECT_EQ(Stored(bhs[0]), "268000000001|-沪-浦东|TSOK");
  EXPECT_EQ(Stored(bhs[1]), "268000000002|-|TSERR");
  EXPECT_EQ(Stored(bhs[2]), "268000000003|-苏-南京|TSOK");
  const std::string text = PdfText(Path("sto.pdf"));
  EXPECT_TRUE(Has(text, "甲一") && Has(text, "268000000001") && Has(text, "沪-浦东")) << text;
  EXPECT_TRUE(Has(text, "丙三") && Has(text, "268000000003")) << text;
  EXPECT_FALSE(Has(text, "乙二")) << text;

  // The next print uploads only the refused order, with the number it kept.
  sto.Queue(R"({"success":"true","data":"[{'expno':'268000000002','orderno':'T乙二','bigchar':'浙-杭州'}]"})");
  Print("申通电子快递单", Path("sto2.pdf"), fill);
  EXPECT_EQ(sto.Seen().size(), 5u);
  EXPECT_EQ(Stored(bhs[1]), "268000000002|-浙-杭州|TSOK");
}

// Two numbers for three orders: one number request and two uploads make three requests, and the
// third order is neither changed nor printed.
TEST_F(ElectronicPrintPdfTest, StoGivingFewerNumbersThanOrdersSaysWhichWereNotPrinted) {
  testing::CourierFixtureService sto{R"(/sto/.*)"};
  sto.Queue(R"({"success":true,"data":"268000000001,268000000002","message":""})");
  sto.Queue(R"({"success":"true","data":"[{'expno':'268000000001','orderno':'T甲一','bigchar':'沪-浦东'}]"})");
  sto.Queue(R"({"success":"true","data":"[{'expno':'268000000002','orderno':'T乙二','bigchar':'浙-杭州'}]"})");
  // The missing-number message is expected before the print, and the last prompt in the history is
  // what the message checks read.
  prompts.ExpectMessage();
  Print("申通电子快递单", Path("sto.pdf"), [&](QDialog* w) {
    Type(w, "STbasepathEdit", sto.Url("/sto/"));
    Type(w, "STcusnameEdit", "客户甲");
    Type(w, "STcuspwdEdit", "pw");
  });
  // An empty history gives an empty message, so the checks below fail with a readable text.
  const std::string message = prompts.History().empty() ? "" : prompts.History().back().text;
  EXPECT_EQ(sto.Seen().size(), 3u);
  EXPECT_EQ(Stored(bhs[2]), "||");
  const std::string text = PdfText(Path("sto.pdf"));
  EXPECT_TRUE(Has(text, "268000000001") && Has(text, "268000000002")) << text;
  EXPECT_FALSE(Has(text, "丙三")) << text;
  EXPECT_TRUE(Has(message, "1个订单没有获取到运单号，不打印")) << message;
  EXPECT_TRUE(Has(message, "丙三（订单号 T丙三）")) << message;
  EXPECT_FALSE(Has(message, "甲一")) << message;
}

// YTO asks the base-data service for each order's transfer centre code, three requests. 乙二 gets an
// empty code and no order request is made for it, so the order service sees two.
TEST_F(ElectronicPrintPdfTest, YtoSendsOnlyTheOrdersWithATransferCentreCode) {
  testing::CourierFixtureService baseData{"/BaseDataManagent"};
  testing::CourierFixtureService orders{R"(/CommonOrderModeBServlet\.action)"};
  baseData.Queue(R"({"TransferCenterCode":"571001"})");
  baseData.Queue(R"({"TransferCenterCode":"","message":"地址无法识别"})");
  baseData.Queue(R"({"TransferCenterCode":"571003"})");
  orders.Queue("<response><success>true</success><orderMessage><mailNo>880000000001</mailNo>"
               "<bigPen>杭州 西湖</bigPen></orderMessage></response>");
  orders.Queue("<response><success>true</success><orderMessage><mailNo>880000000003</mailNo>"
               "<bigPen>杭州 滨江</bigPen></orderMessage></response>");
  Print("圆通电子快递单", Path("yto.pdf"), [&](QDialog* w) {
    Type(w, "YTMddUrlEdit", baseData.Url("/BaseDataManagent"));
    Type(w, "YTbasepathEdit", orders.Url("/CommonOrderModeBServlet.action"));
    Type(w, "YTCustIDEdit", "K21000119");
    Type(w, "YTCustPWDEdit", "secret");
  });
  EXPECT_EQ(baseData.Seen().size(), 3u);
  EXPECT_EQ(orders.Seen().size(), 2u);
  // KFNAME is "TSOK" followed by the code, e.g. "TSOK571001"; the mark is the bigPen text.
  EXPECT_EQ(Stored(bhs[0]), "880000000001|杭州 西湖|TSOK571001");
  EXPECT_EQ(Stored(bhs[1]), "||");
  EXPECT_EQ(Stored(bhs[2]), "880000000003|杭州 滨江|TSOK571003");
  const std::string text = PdfText(Path("yto.pdf"));
  EXPECT_TRUE(Has(text, "甲一") && Has(text, "880000000001") && Has(text, "杭州 西湖")) << text;
  EXPECT_TRUE(Has(text, "丙三") && Has(text, "880000000003")) << text;
  EXPECT_FALSE(Has(text, "乙二")) << text;
}

}  // namespace
}  // namespace quillo
