// After-print marking: the single report's handler by print type, the batch
// handler over the order list, the number sequence, "KDDHSET.ini" and
// "PrintPC.ini".
#include <stdexcept>

#include "DataModuleFixture.h"
#include "OrderListStub.h"
#include "core/text/WaybillNumbers.h"
#include "platform/text/DateTime.h"
#include "platform/files/IniFiles.h"

namespace quillo::datamtest {
namespace {

// Fixture for the after-print handlers. Each test starts from the base fixture plus courier "中通"
// and PCCB4 checked; the EMS tests switch CurKDGS themselves, which also moves the section that
// Last reads.
class PrintMarksTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    program.CurKDGS = "中通";
    main.PCCB4.SetChecked(true);
  }
  // Adds an order to "fhm" with an empty SKDDH and returns its BH. Only orders left ticked (SEL)
  // are picked up by PrintBatch's "SEL=True" query.
  int32_t Order(const std::string& name, bool ticked = true) {
    return Add("fhm", {{"SName", name}, {"SEL", ticked}, {"SKDDH", ""}});
  }
  // Gives YDY, SKDD, SKDDH and SPLBH joined by "|". So "False|||" is an untouched order, and
  // "True|中通|1000|" is one marked with courier and number but no batch code.
  std::string Mark(int32_t bh) {
    return Rows("fhm", "BH=" + std::to_string(bh), {"YDY", "SKDD", "SKDDH", "SPLBH"}).at(0);
  }
  // Sets the waybill number parts and the confirmation that a numbering print uses. Head "ZT",
  // start "0099" and empty foot give "ZT0099" and then "ZT0100", with the leading zeros kept.
  void Numbers(const std::string& head, const std::string& start, const std::string& foot) {
    program.InputKDDHOK = true;
    program.KDDHHead = head;
    program.KDDHStart = start;
    program.KDDHFoot = foot;
  }
  // Reads LAST from the current courier's section of KDDHSET.ini. "(none)" means the key was never
  // written, while "" means it was written empty.
  std::string Last() { return TIniFile(Path("KDDHSET.ini")).ReadString(program.CurKDGS, "LAST", "(none)"); }
  // Loads the filtered "fhm" rows ordered by BH into the stub and registers it as the order list.
  // Without this, the batch handler marks nothing and the order-list print types keep the
  // confirmation.
  void OpenList(const std::string& filter = {}) {
    list.rows = Table("fhm", filter, "BH");
    windows.OrderList = &list;
  }
  // Prints the batch of the ticked orders: TempPrintQ as the road leaves it.
  void PrintBatch(int pages, int copy = 1) {
    // Runs one batch print: TempPrintQ holds the ticked orders by BH, and RMCompEndPrintPage gets
    // each page index with the page total and copy number. The ASSERT only returns from this
    // helper, not from the calling test.
    ASSERT_TRUE(dm->OpenTable(dm->TempPrintQ, dm->DatabasePath(), "fhm", "SEL=True", "BH", true));
    for (int page = 0; page < pages; ++page) dm->RMCompEndPrintPage(page, pages, copy);
    dm->TempPrintQ.Close();
  }
  OrderListStub list;
  // Noon on 2024-05-02 fixes the "20240502" part of SPLBH and the PrintPC.ini key.
  ScopedClock clock{EncodeDate(2024, 5, 2) + 0.5};
};

// Only PrintJobBH is marked, not CurBH. Start 1000 goes to that order, and the start and LAST
// become 1001. The second page leaves them at 1001, so the two pages use one number.
TEST_F(PrintMarksTest, SingleWaybillOfTwoPagesGetsOneNumberAndTheShownOrderOfThePreparedJob) {
  const int32_t shown = Order("甲");
  const int32_t other = Order("乙");
  Numbers("", "1000", "");
  dm->PrintJobBH = shown;
  program.CurBH = other;  // a request moved the main window on while the preview was open
  program.PrintType = "D";
  int closes = 0;
  program.CloseMainForm = [&] { ++closes; };
  dm->RMReport1EndPrintPage(0);
  dm->RMReport1EndPrintPage(1);
  EXPECT_EQ(Mark(shown), "True|中通|1000|");
  EXPECT_EQ(Mark(other), "False|||");
  EXPECT_EQ(program.KDDHStart, "1001");
  EXPECT_EQ(Last(), "1001");
  EXPECT_FALSE(program.InputKDDHOK);
  EXPECT_EQ(closes, 0);

  // With PCCB6 checked, a "D" print calls CloseMainForm once. An "S" print with the list open does
  // not.
  main.PCCB6.SetChecked(true);
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(closes, 1);
  program.PrintType = "S";  // an order-list print never closes the program
  OpenList();
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(closes, 1);
}

// "DF" sets only YDY, and only when OPCCB3 is checked. The first call, made without OPCCB3, still
// clears InputKDDHOK, and LAST is never written.
TEST_F(PrintMarksTest, DispatchNoteMarksOnlyWithOPCCB3AndNeverTheCourierOrNumber) {
  const int32_t bh = Order("甲");
  Numbers("", "1000", "");
  program.PrintType = "DF";
  dm->PrintJobBH = bh;
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(Mark(bh), "False|||");
  EXPECT_FALSE(program.InputKDDHOK);
  main.OPCCB3.SetChecked(true);
  program.InputKDDHOK = true;
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(Mark(bh), "True|||");
  EXPECT_EQ(program.KDDHStart, "1000");
  EXPECT_EQ(Last(), "(none)");
}

// With no open list, "S", "SF" and "PF" leave the confirmation set. With the list open, "S"
// numbers the located row b even though it is unticked, and "PF" flags a and c without a courier
// or number.
TEST_F(PrintMarksTest, OrderListTypesNeedTheOpenListAndKeepTheConfirmationWithoutIt) {
  const int32_t a = Order("甲"), b = Order("乙", false), c = Order("丙");
  Numbers("", "7", "");
  main.OPCCB3.SetChecked(true);
  for (const char* type : {"S", "SF", "PF"}) {
    program.PrintType = type;
    dm->RMReport1EndPrintPage(0);
    EXPECT_TRUE(program.InputKDDHOK) << type;
  }
  OpenList();
  list.rows->Locate("BH", Variant(b), 0);
  program.PrintType = "S";
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(Mark(b), "True|中通|7|");
  program.PrintType = "PF";
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(Mark(a), "True|||");
  EXPECT_EQ(Mark(c), "True|||");
  EXPECT_FALSE(list.rows->ControlsDisabled());
}

// "12a" makes the numbering throw. The order stays unmarked, FHMQ is closed and the start keeps
// "12a", so the next print with "100" succeeds on the same order.
TEST_F(PrintMarksTest, AFailingNumberSequenceLeavesTheOrderUnchangedAndGoesUp) {
  const int32_t bh = Order("甲");
  Numbers("", "12a", "");  // typed by hand: no number follows it
  program.PrintType = "D";
  dm->PrintJobBH = bh;
  EXPECT_THROW(dm->RMReport1EndPrintPage(0), std::exception);
  EXPECT_EQ(Mark(bh), "False|||");
  EXPECT_EQ(dm->FHMQ.Active(), false);
  EXPECT_EQ(program.KDDHStart, "12a");
  // A later post stores nothing of the failed edit.
  Numbers("", "100", "");
  dm->RMReport1EndPrintPage(0);
  EXPECT_EQ(Mark(bh), "True|中通|100|");
}

// "gone" is ticked but filtered out of the list, so it is skipped. Three pages number a and c once
// each, and the batch goes from 2 to 3, giving "202405020003". LAST "0101" is the next start, and
// PrintPC.ini records 3 for the date.
TEST_F(PrintMarksTest, BatchNumbersTheTickedOrdersInPrintOrderOnceAndSkipsThoseNotInTheList) {
  const int32_t a = Order("甲"), gone = Order("乙"), c = Order("丙"), unticked = Order("丁", false);
  OpenList("BH<>" + std::to_string(gone));
  list.batch = 2;
  Numbers("ZT", "0099", "");
  program.PrintType = "P";
  PrintBatch(3);
  EXPECT_EQ(Mark(a), "True|中通|ZT0099|202405020003");
  EXPECT_EQ(Mark(gone), "False|||");
  EXPECT_EQ(Mark(c), "True|中通|ZT0100|202405020003");
  EXPECT_EQ(Mark(unticked), "False|||");
  EXPECT_EQ(Last(), "0101");
  EXPECT_EQ(list.batch, 3);
  EXPECT_EQ(TIniFile(Path("PrintPC.ini")).ReadInteger("PC", "20240502", 0), 3);
  EXPECT_FALSE(program.InputKDDHOK);
  EXPECT_FALSE(list.rows->ControlsDisabled());

  // The second copy of the same batch counts and numbers nothing.
  Numbers("ZT", "0101", "");
  // Last page of copy 2: neither the batch nor the numbers move.
  dm->OpenTable(dm->TempPrintQ, dm->DatabasePath(), "fhm", "SEL=True", "BH", true);
  int page = 2;
  dm->RMCompEndPrintPage(page, 3, 2);
  dm->TempPrintQ.Close();
  EXPECT_EQ(list.batch, 3);
  EXPECT_EQ(Mark(a), "True|中通|ZT0099|202405020003");
}

// No Numbers call, so SKDDH stays empty. Batch 9999 becomes 10000 and is written unpadded as
// "2024050210000".
TEST_F(PrintMarksTest, BatchCounterPastFourDigitsAndOtherTypesAndNoList) {
  const int32_t a = Order("甲");
  program.PrintType = "P";
  PrintBatch(1);  // no order list: nothing
  EXPECT_EQ(Mark(a), "False|||");
  OpenList();
  list.batch = 9999;
  PrintBatch(1);
  EXPECT_EQ(Mark(a), "True|中通||2024050210000");

  // A "D" composite neither marks nor advances the batch; it only clears InputKDDHOK.
  program.PrintType = "D";  // a composite of another type only clears the confirmation
  program.InputKDDHOK = true;
  PrintBatch(2);
  EXPECT_FALSE(program.InputKDDHOK);
  EXPECT_EQ(list.batch, 10000);
}

// Lower-case "d", "X" and "DS" make both handlers throw invalid_argument before they mark or clear
// anything.
TEST_F(PrintMarksTest, AnUnknownPrintTypeRaisesAndMarksNothing) {
  const int32_t a = Order("甲");
  OpenList();
  for (const char* type : {"d", "X", "DS"}) {
    SCOPED_TRACE(type);
    program.PrintType = type;
    program.InputKDDHOK = true;
    dm->PrintJobBH = a;
    EXPECT_THROW(dm->RMReport1EndPrintPage(0), std::invalid_argument);
    int page = 0;
    EXPECT_THROW(dm->RMCompEndPrintPage(page, 1, 1), std::invalid_argument);
    EXPECT_EQ(Mark(a), "False|||");
    EXPECT_TRUE(program.InputKDDHOK);
  }
}

// EMS numbers are an eight-digit serial plus its S10CheckDigit between head and foot. Serials
// 12345678 and 12345679 are used, and 12345680 with its check digit is stored as LAST.
TEST_F(PrintMarksTest, EmsBatchFollowsTheS10CheckDigits) {
  const int32_t a = Order("甲"), b = Order("乙");
  OpenList();
  program.CurKDGS = "EMS";
  const std::string first = std::string("12345678") + S10CheckDigit("12345678");
  Numbers("EA", first, "CN");
  program.PrintType = "P";
  PrintBatch(2);
  const std::string second = std::string("12345679") + S10CheckDigit("12345679");
  EXPECT_EQ(Mark(a), "True|EMS|EA" + first + "CN|202405020001");
  EXPECT_EQ(Mark(b), "True|EMS|EA" + second + "CN|202405020001");
  EXPECT_EQ(Last(), std::string("12345680") + S10CheckDigit("12345680"));
}

// "999999987" is serial 99999998 and "999999995" is the last serial of the range. a and b take
// them, c stays unmarked, and the start and LAST are emptied so that neither number can be handed
// out again.
TEST_F(PrintMarksTest, TheLastNumberOfAnEmsRangeGoesToItsOrderAndTheBatchStopsThere) {
  const int32_t a = Order("甲"), b = Order("乙"), c = Order("丙");
  OpenList();
  program.CurKDGS = "EMS";
  Numbers("EA", "999999987", "CN");  // serial 99999998, then the last one
  program.PrintType = "P";
  EXPECT_THROW(PrintBatch(3), ENumberRangeUsedUp);
  EXPECT_EQ(Mark(a), "True|EMS|EA999999987CN|202405020001");
  EXPECT_EQ(Mark(b), "True|EMS|EA999999995CN|202405020001");
  EXPECT_EQ(Mark(c), "False|||");
  // No number is left to hand out: none is offered twice.
  EXPECT_EQ(program.KDDHStart, "");
  EXPECT_EQ(Last(), "");
  EXPECT_FALSE(program.InputKDDHOK);
  EXPECT_FALSE(list.rows->ControlsDisabled());
}

// A single "D" print still stores the range's last number on the order before ENumberRangeUsedUp
// is raised.
TEST_F(PrintMarksTest, ASingleWaybillTakesTheLastEmsNumberBeforeTheRangeMessage) {
  const int32_t bh = Order("甲");
  program.CurKDGS = "EMS";
  Numbers("EA", "999999995", "CN");
  program.PrintType = "D";
  dm->PrintJobBH = bh;
  EXPECT_THROW(dm->RMReport1EndPrintPage(0), ENumberRangeUsedUp);
  EXPECT_EQ(Mark(bh), "True|EMS|EA999999995CN|");
  EXPECT_EQ(Last(), "");
  EXPECT_FALSE(program.InputKDDHOK);
}

}  // namespace
}  // namespace quillo::datamtest
