/*
 * Sends the print rows to the STO, YTO or ZTO service picked from the template's courier, and
 * stores the returned waybill number, mark and state in fhm before the road prints. A TRun holds
 * the account window, the progress window and the busy mark for one call, so an early return ends
 * them through its destructor and members or through Fail. SingleRow edits the given row itself.
 * Batch walks TempPrintQ but writes to the order list's FHMQ row found by BH, then reopens
 * TempPrintQ on the accepted orders. InstallInto hands both to the road as one callback.
 */
#include "integration/print/ElectronicBranch.h"

#include <deque>
#include <optional>
#include <stdexcept>

#include "core/datamodule/DataM.h"
#include "core/text/qmvfun.h"
#include "integration/courier/DZMDPrintF.h"
#include "integration/print/ReportPrintRoad.h"
#include "integration/print/UnprintedOrders.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/SameText.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Compared with the GBK byte length of a number, in which a Chinese character takes two bytes.
constexpr std::size_t kWaybillNumberBytes = 32;  // fhm.SKDDH

const char* const kWorkingTitle = "正在处理订单...";
const char* const kNoStoNumbers = "未获取到申通总部运单号";
const char* const kNoYtoCode = "未获取到目的地条形码";
const char* const kSingleNotAccepted = "无上传成功的订单进行打印,不能进行打印";
const char* const kBatchNotAccepted = "错误：无同步成功的订单进行打印";

// When separator is missing, find gives npos and substr keeps the whole text.
std::string Before(const std::string& text, char separator) { return text.substr(0, text.find(separator)); }

// Empty when separator is missing; otherwise everything after its first occurrence.
std::string After(const std::string& text, char separator) {
  const std::size_t at = text.find(separator);
  return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The i-th ";"-separated piece (0-based); empty when there are fewer.
std::string Piece(const std::string& text, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = text.find(';', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // A missing last ";" makes the length reach past the end, so the piece runs to the end;
  // Piece("a;b;c", 2) starts at 4 and gives "c".
  return text.substr(start, text.find(';', start) - start);
}

// Accepted by the courier: the print filter's "TSOK%" reads it without case,
// so the upload and print checks here do too.
bool Accepted(const std::string& kfname) {
  // Slides a four-byte window over kfname and compares it without case, so a text shorter than
  // four bytes never matches.
  for (std::size_t i = 0; i + 4 <= kfname.size(); ++i) {
    if (SameText(std::string_view(kfname).substr(i, 4), "TSOK")) return true;
  }
  return false;
}

std::string Field(TDataSet& rows, const char* name) { return rows.FieldByName(name).AsString(); }

// The usable numbers of the STO service's ","-separated answer, in order.
std::deque<std::string> StoNumbers(const std::string& answer) {
  std::deque<std::string> numbers;
  std::size_t start = 0;
  // The <= lets an empty answer or a trailing "," yield an empty piece, which the usability test
  // drops; "A,,B" gives A, then B.
  while (start <= answer.size()) {
    const std::size_t end = std::min(answer.find(',', start), answer.size());
    std::string number = answer.substr(start, end - start);
    if (UsableWaybillNumber(number)) numbers.push_back(std::move(number));
    start = end + 1;
  }
  return numbers;
}

// One run of the branch: the account window, the progress window and the
// busy mark that keeps requests from saving into an order being uploaded.
// Every way out (a stop, a message, an error of a client) ends all three.
class TRun {
 public:
  // The busy mark is taken when the run is built and is held until it is destroyed.
  explicit TRun(TDataModule1& dm) : dm_(dm), busy_(dm) {}
  // Only the progress window needs closing here; the account window and the busy mark end with
  // their members.
  ~TRun() {
    if (progressShown_) Progress().HideProgress();
  }

  // InputKDDHOK cleared, the account window shown on the courier's page;
  // false when it was closed without OK (the window is gone then).
  bool OpenAccountWindow() {
    dm_.Program().InputKDDHOK = false;
    ICourierServices* services = dm_.CourierServices();
    // A missing services object is a setup error, so it is thrown rather than shown as a message.
    if (!services) throw std::logic_error("no courier services installed");
    account_.emplace(dm_.Windows(), dm_.Program().ExePath + kSettingsFile, *services);
    (*account_)->Tag = CourierPage(dm_.Program().CurKDGS);
    if (ShowModal(**account_) != mrOk) {
      account_.reset();
      return false;
    }
    return true;
  }
  void CloseAccountWindow() { account_.reset(); }

  void ShowProgress(int max) {
    Progress().ShowProgress(TProgressWindow{kWorkingTitle, {}, max, true});
    progressShown_ = true;
  }
  void HideProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    Progress().HideProgress();
  }
  void Syncing(TDataSet& row) {
    Progress().SetProgressTitle("同步订单" + TDataModule1::GetFGStr(Field(row, "SOrderID"), ";") + "...");
  }
  // Moves the bar; true when the user pressed stop (the window closed itself).
  bool Step(int position) {
    Progress().UpdateProgress(position);
    if (!Progress().ProgressStopped()) return false;
    // The stopped window has already closed, so the flag is cleared to keep HideProgress and the
    // destructor from closing it again.
    progressShown_ = false;
    return true;
  }
  // A failure message: the progress window goes first, then the account window.
  void Fail(const char* message) {
    HideProgress();
    CloseAccountWindow();
    // The message appears only after both windows are gone.
    ShowMsg(message);
  }

 private:
  TDataModule1& dm_;
  TDataModule1::TOrderBusyMark busy_;
  std::optional<TDZMDPrintFormInstance> account_;
  bool progressShown_ = false;
};

// Courier, number, mark and state are written in one Edit/Post, so the order never holds a number
// without its state.
void StoreWaybill(TDataSet& order, const std::string& courier, const std::string& waybill,
                  const std::string& mark, const std::string& state) {
  order.Edit();
  order.FieldByName("SKDD").SetAsString(courier);
  order.FieldByName("SKDDH").SetAsString(waybill);
  order.FieldByName("SMDD").SetAsString(mark);
  order.FieldByName("KFNAME").SetAsString(state);
  order.Post();
}

// Sends an STO order (numbered) and stores the service's state and mark.
void UploadSto(TDataModule1& dm, TDataSet& order) {
  std::string reply;
  dm.STO_vip0007(order, reply);
  order.Edit();
  // The first ";" piece of the reply decides the state: empty gives TSERR, anything else TSOK. The
  // third piece becomes the mark after "-"; "1;x;A9" stores TSOK and "-A9".
  order.FieldByName("KFNAME").SetAsString(Piece(reply, 0).empty() ? "TSERR" : "TSOK");
  order.FieldByName("SMDD").SetAsString("-" + Piece(reply, 2));
  order.Post();
}

}  // namespace

// The names are tested in this order, so a name that holds both 申通 and 圆通 takes page 0.
int CourierPage(const std::string& courier) {
  if (courier.find("申通") != std::string::npos) return 0;
  if (courier.find("圆通") != std::string::npos) return 1;
  if (courier.find("中通") != std::string::npos) return 2;
  return 0;
}

// Rejects bytes below 0x20 and DEL (0x7f), then measures the GBK form against SKDDH's width.
bool UsableWaybillNumber(const std::string& number) {
  if (number.empty()) return false;
  for (unsigned char c : number) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return Utf8ToGbk(number).size() <= kWaybillNumberBytes;
}

bool TElectronicBranch::SingleRow(TDataSet& row) {
  TRun run(dm_);
  if (!run.OpenAccountWindow()) return false;
  const std::string courier = dm_.Program().CurKDGS;
  switch (CourierPage(courier)) {
    case 0: {
      run.ShowProgress(1);
      // One number is asked for only when the row has none; with a count of 0, an empty answer is
      // not a failure.
      const int count = Field(row, "SKDDH").empty() ? 1 : 0;
      std::string answer;
      dm_.STO_vip0009(count, answer);
      const std::deque<std::string> numbers = StoNumbers(answer);
      if (count == 1 && numbers.empty()) {
        run.Fail(kNoStoNumbers);
        return false;
      }
      run.Syncing(row);
      // Count was 1 exactly when SKDDH was empty, and that case has already returned if numbers
      // was empty, so front() has a value here.
      if (Field(row, "SKDDH").empty()) {
        row.Edit();
        row.FieldByName("SKDD").SetAsString(courier);
        row.FieldByName("SKDDH").SetAsString(numbers.front());
        row.Post();
      }
      // An accepted row is not sent again; a failed upload leaves TSERR, which the final check
      // refuses.
      if (!Accepted(Field(row, "KFNAME"))) UploadSto(dm_, row);
      break;
    }
    case 1: {
      run.ShowProgress(1);
      // The transfer-centre code replaces KFNAME, so a row that was not accepted loses its earlier
      // state, such as TSERR.
      if (!Accepted(Field(row, "KFNAME"))) {
        std::string code;
        dm_.YTO_MddCode(Field(row, "SAddress"), code);
        row.Edit();
        row.FieldByName("KFNAME").SetAsString(code);
        row.Post();
      }
      // An empty KFNAME means the lookup returned no code, and no waybill can be requested without
      // one.
      if (Field(row, "KFNAME").empty()) {
        run.Fail(kNoYtoCode);
        return false;
      }
      // Only a row without a number is requested; a numbered row still holding just its code stays
      // unaccepted and is refused at the end.
      if (Field(row, "SKDDH").empty()) {
        run.Syncing(row);
        std::string reply;
        dm_.YTO_RequestOrder(row, reply);
        const std::string waybill = Before(reply, ';');
        if (UsableWaybillNumber(waybill)) {
          // The accepted state keeps the code behind TSOK, so KFNAME becomes "TSOK" + code.
          StoreWaybill(row, courier, waybill, After(reply, ';'), "TSOK" + Field(row, "KFNAME"));
        }
      }
      break;
    }
    default: {
      run.ShowProgress(1);
      if (Field(row, "SKDDH").empty()) {
        run.Syncing(row);
        std::string reply;
        dm_.ZTO_UpOrder(row, reply);
        const std::string waybill = Before(reply, ';');
        // A reply whose first piece is unusable writes nothing, so KFNAME stays unaccepted and the
        // final check refuses the row.
        if (UsableWaybillNumber(waybill)) StoreWaybill(row, courier, waybill, After(reply, ';'), "TSOK");
      }
      break;
    }
  }
  // A stop pressed on the last step ends with no message and no print.
  if (run.Step(1)) return false;
  run.HideProgress();
  run.CloseAccountWindow();
  // KFNAME is read again after the edits, so a row with a number but no accepted state does not
  // print.
  if (!Accepted(Field(row, "KFNAME"))) {
    ShowMsg(kSingleNotAccepted);
    return false;
  }
  return true;
}

bool TElectronicBranch::Batch() {
  // The list's filter and index are kept so that TempPrintQ can be reopened the same way on the
  // accepted rows.
  TKelpTable& rows = dm_.TempPrintQ;
  const std::string filter = rows.Filter();
  const std::string indexName = rows.IndexName();
  TRun run(dm_);
  if (!run.OpenAccountWindow()) return false;
  const std::string courier = dm_.Program().CurKDGS;
  TOrderListLink* list = dm_.Windows().OrderList;
  // The list's row of the print row's order; null when the list does not hold it.
  auto findOrder = [&]() -> TDataSet* {
    TDataSet* orders = list ? list->FHMQ() : nullptr;
    if (!orders || !orders->Active()) return nullptr;
    // Locate moves FHMQ itself to the order with the print row's BH, so the pointer returned is
    // FHMQ on that row.
    return orders->Locate("BH", Variant(rows.FieldByName("BH").AsInteger()), 0) ? orders : nullptr;
  };
  // Rereads TempPrintQ from its table, so the second pass sees the fields the first pass wrote
  // through FHMQ.
  auto reopen = [&] {
    rows.Close();
    rows.Open();
    rows.First();
  };
  const int printRows = rows.RecordCount();
  int position = 0;
  // Orders the STO service gave no number for: they cannot print.
  std::vector<std::string> withoutNumber;
  switch (CourierPage(courier)) {
    case 0: {
      run.ShowProgress(printRows);
      // The first pass only counts the rows that lack a number, so the service is asked once for
      // all of them.
      int count = 0;
      for (rows.First(); !rows.Eof(); rows.Next()) {
        if (Field(rows, "SKDDH").empty()) ++count;
        if (run.Step(++position)) return false;
      }
      Progress().SetProgressTitle("正在获取总部运单号...");
      std::string answer;
      dm_.STO_vip0009(count, answer);
      std::deque<std::string> numbers = StoNumbers(answer);
      // With nothing to number, an empty answer is not a failure.
      if (count > 0 && numbers.empty()) {
        run.Fail(kNoStoNumbers);
        return false;
      }
      reopen();
      position = 0;
      // reopen has already moved to the first row, so this loop starts without First.
      for (; !rows.Eof(); rows.Next()) {
        run.Syncing(rows);
        TDataSet* order = findOrder();
        // An order the service gave no number for is left as it is: sent
        // without one it could never print.
        bool numbered = !Field(rows, "SKDDH").empty();
        // Numbers go out in row order; once they run out, the later unnumbered rows stay without
        // one. A row that FHMQ does not hold gets no number and is not listed.
        if (!numbered && order && !numbers.empty()) {
          order->Edit();
          order->FieldByName("SKDD").SetAsString(courier);
          order->FieldByName("SKDDH").SetAsString(numbers.front());
          order->Post();
          numbers.pop_front();
          numbered = true;
        }
        if (!numbered && order) withoutNumber.push_back(OrderForMessage(rows));
        // The upload reads the FHMQ row, which holds the number just written; the accepted test
        // reads TempPrintQ, whose KFNAME is as it was before this pass.
        if (numbered && order && !Accepted(Field(rows, "KFNAME"))) UploadSto(dm_, *order);
        if (run.Step(++position)) return false;
      }
      run.HideProgress();
      break;
    }
    case 1: {
      run.ShowProgress(printRows);
      // coded counts the orders whose KFNAME is not empty after the lookup (a code or an earlier
      // TSOK state); the batch fails only when none has one.
      int coded = 0;
      for (rows.First(); !rows.Eof(); rows.Next()) {
        TDataSet* order = findOrder();
        if (order) {
          if (!Accepted(Field(rows, "KFNAME"))) {
            std::string code;
            dm_.YTO_MddCode(Field(rows, "SAddress"), code);
            order->Edit();
            order->FieldByName("KFNAME").SetAsString(code);
            order->Post();
          }
          if (!Field(*order, "KFNAME").empty()) ++coded;
        }
        if (run.Step(++position)) return false;
      }
      if (coded == 0) {
        run.Fail(kNoYtoCode);
        return false;
      }
      reopen();
      position = 0;
      for (; !rows.Eof(); rows.Next()) {
        // Only rows with a code and no number are requested; the code check reads the reopened
        // TempPrintQ, which holds the codes written in the first pass.
        if (Field(rows, "SKDDH").empty() && !Field(rows, "KFNAME").empty()) {
          run.Syncing(rows);
          std::string reply;
          dm_.YTO_RequestOrder(rows, reply);
          const std::string waybill = Before(reply, ';');
          // The order is looked up only for a usable number, so an unusable reply writes nothing.
          TDataSet* order = UsableWaybillNumber(waybill) ? findOrder() : nullptr;
          if (order) StoreWaybill(*order, courier, waybill, After(reply, ';'), "TSOK" + Field(*order, "KFNAME"));
        }
        if (run.Step(++position)) return false;
      }
      run.HideProgress();
      break;
    }
    // ZTO needs no earlier pass, so TempPrintQ is not reopened; the accepted rows are picked by
    // the filter below.
    default: {
      run.ShowProgress(printRows);
      for (rows.First(); !rows.Eof(); rows.Next()) {
        if (Field(rows, "SKDDH").empty()) {
          run.Syncing(rows);
          std::string reply;
          dm_.ZTO_UpOrder(rows, reply);
          const std::string waybill = Before(reply, ';');
          TDataSet* order = UsableWaybillNumber(waybill) ? findOrder() : nullptr;
          if (order) StoreWaybill(*order, courier, waybill, After(reply, ';'), "TSOK");
        }
        if (run.Step(++position)) return false;
      }
      run.HideProgress();
      break;
    }
  }
  run.CloseAccountWindow();
  rows.Close();
  // The list's filter in brackets, so an OR in it cannot take the test along.
  const std::string accepted = "(KFNAME LIKE 'TSOK%')";
  // The road prints from this reopened table: fhm with the list's filter and index, plus the
  // accepted test. "BH>5" becomes "(BH>5) AND (KFNAME LIKE 'TSOK%')".
  dm_.OpenTable(rows, dm_.DatabasePath(), "fhm", filter.empty() ? accepted : "(" + filter + ") AND " + accepted,
                indexName, true);
  if (rows.Active()) rows.First();
  // A failed open and an empty result both leave the table closed and show the message, so nothing
  // prints.
  if (!rows.Active() || rows.IsEmpty()) {
    rows.Close();
    ShowMsg(kBatchNotAccepted);
    return false;
  }
  // The orders that got no STO number are listed only once the accepted rows are ready; the rest
  // of the batch still prints.
  if (!withoutNumber.empty()) {
    ShowMsg(UnprintedOrdersMessage("申通总部返回的运单号少于订单数，以下" + std::to_string(withoutNumber.size()) +
                                       "个订单没有获取到运单号，不打印（请稍后重新打印这些订单）：",
                                   withoutNumber));
  }
  return true;
}

void TElectronicBranch::InstallInto(TReportPrintRoad& road) {
  // A batch goes to Batch, which ignores rows and works on TempPrintQ. The callback holds this, so
  // the branch must outlive the road's use of it.
  road.ElectronicBranch = [this](TDataSet& rows, bool batch) { return batch ? Batch() : SingleRow(rows); };
}

}  // namespace quillo
