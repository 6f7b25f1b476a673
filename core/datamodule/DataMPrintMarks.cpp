// After-print marking: the end-of-page handlers of the printing road's reports.
#include <stdexcept>
#include <string>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/files/IniFiles.h"
#include "platform/text/NumberText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kNumberSettingsFile = "KDDHSET.ini";
constexpr const char* kBatchCounterFile = "PrintPC.ini";

// "yyyymmdd" + the day's counter padded to four digits (more digits in full).
std::string BatchNumber(const std::string& day, int counter) {
  std::string digits = IntToStr(counter);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return day + digits;
}

// Edits the current row, runs mark, posts; the edit is cancelled when mark raises.
template <class Mark>
void EditAndPost(TDataSet& row, Mark mark) {
  row.Edit();
  try {
    mark();
    row.Post();
  } catch (...) {
    if (row.State() == dsEdit || row.State() == dsInsert) row.Cancel();
    throw;
  }
}

bool Usable(TDataSet* dataSet) { return dataSet && dataSet->Active(); }

// The print jobs that mark orders: "D", "S", "P", "DF", "SF", "PF", and
// empty for none. Any other text is a caller's mistake, not a job to skip.
void CheckPrintType(const std::string& type) {
  for (const char* known : {"", "D", "S", "P", "DF", "SF", "PF"})
    if (type == known) return;
  throw std::invalid_argument("unknown print type \"" + type + "\"");
}

}  // namespace

std::string TDataModule1::MarkWaybill(TDataSet& row, bool assignNumber) {
  if (mainForm_.PCCB4.Checked()) row.FieldByName("YDY").SetAsBoolean(true);
  row.FieldByName("SKDD").SetAsString(program_.CurKDGS);
  if (!assignNumber) return {};
  std::string next;
  std::string usedUp;
  try {
    next = GetNextYDHStart(program_.KDDHHead, program_.KDDHStart, program_.KDDHFoot, program_.CurKDGS);
  } catch (const ENumberRangeUsedUp& e) {
    // This number is the range's last: it is still valid and this page has
    // printed with it, so the order keeps it; nothing follows it.
    usedUp = e.what();
  }
  row.FieldByName("SKDDH").SetAsString(program_.KDDHHead + program_.KDDHStart + program_.KDDHFoot);
  program_.KDDHStart = next;
  return usedUp;
}

void TDataModule1::WriteLastNumber() {
  TIniFile(program_.ExePath + kNumberSettingsFile).WriteString(program_.CurKDGS, "LAST", program_.KDDHStart);
}

void TDataModule1::RMReport1EndPrintPage(int /*pageNo*/) {
  const std::string type = program_.PrintType;
  CheckPrintType(type);
  TOrderListLink* list = windows_.OrderList;
  TDataSet* listRows = list ? list->FHMQ() : nullptr;
  std::string usedUp;  // the number range's message once its last number is given

  if (type == "D" && PrintJobBH > 0) {
    if (OpenTable(FHMQ, DatabasePath(), "fhm", "BH=" + IntToStr(PrintJobBH), "", true)) {
      TableCloser<TKelpTable> close(FHMQ);
      FHMQ.First();
      if (!FHMQ.IsEmpty()) {
        const bool number = program_.InputKDDHOK;
        EditAndPost(FHMQ, [&] { usedUp = MarkWaybill(FHMQ, number); });
        if (number) WriteLastNumber();
      }
    }
  } else if (type == "S") {
    if (!Usable(listRows)) return;
    const bool number = program_.InputKDDHOK;
    EditAndPost(*listRows, [&] { usedUp = MarkWaybill(*listRows, number); });
    if (number) WriteLastNumber();
  } else if (type == "DF" && PrintJobBH > 0 && mainForm_.OPCCB3.Checked()) {
    if (OpenTable(FHMQ, DatabasePath(), "fhm", "BH=" + IntToStr(PrintJobBH), "", true)) {
      TableCloser<TKelpTable> close(FHMQ);
      FHMQ.First();
      if (!FHMQ.IsEmpty()) EditAndPost(FHMQ, [&] { FHMQ.FieldByName("YDY").SetAsBoolean(true); });
    }
  } else if (type == "SF" && mainForm_.OPCCB3.Checked()) {
    if (!Usable(listRows)) return;
    EditAndPost(*listRows, [&] { listRows->FieldByName("YDY").SetAsBoolean(true); });
  } else if (type == "PF" && mainForm_.OPCCB3.Checked()) {
    if (!Usable(listRows)) return;
    listRows->DisableControls();
    ScopeExit enable([&] { listRows->EnableControls(); });
    TKelpWriteBatch oneAction(*listRows);
    for (listRows->First(); !listRows->Eof(); listRows->Next())
      if (listRows->FieldByName("SEL").AsBoolean())
        EditAndPost(*listRows, [&] { listRows->FieldByName("YDY").SetAsBoolean(true); });
  }

  program_.InputKDDHOK = false;
  if (!usedUp.empty()) throw ENumberRangeUsedUp(usedUp);
  if (type == "D" && mainForm_.PCCB6.Checked() && program_.CloseMainForm) program_.CloseMainForm();
}

std::vector<int32_t> TDataModule1::BatchRowsPastNumberRange() {
  std::vector<int32_t> past;
  if (program_.PrintType != "P" || !program_.InputKDDHOK || !TempPrintQ.Active()) return past;
  TOrderListLink* list = windows_.OrderList;
  TDataSet* rows = list ? list->FHMQ() : nullptr;
  if (!Usable(rows)) return past;
  const TBookmark listRow = rows->GetBookmark();
  ScopeExit back([&] {
    if (!listRow.empty() && rows->BookmarkValid(listRow)) rows->GotoBookmark(listRow);
  });
  // The same walk as the marking: a row takes a number when it is ticked and
  // the list holds its order; the range's last number ends the walk.
  std::string next = program_.KDDHStart;
  bool ended = false;
  for (TempPrintQ.First(); !TempPrintQ.Eof(); TempPrintQ.Next()) {
    const int32_t bh = TempPrintQ.FieldByName("BH").AsInteger();
    if (ended) {
      past.push_back(bh);
      continue;
    }
    if (!TempPrintQ.FieldByName("SEL").AsBoolean() || !rows->Locate("BH", Variant(bh), 0)) continue;
    try {
      next = GetNextYDHStart(program_.KDDHHead, next, program_.KDDHFoot, program_.CurKDGS);
    } catch (const ENumberRangeUsedUp&) {
      ended = true;
    }
  }
  return past;
}

void TDataModule1::RMCompEndPrintPage(int& pageNo, int reportCount, int copy) {
  if (pageNo != reportCount - 1 || program_.PrintType.empty()) return;
  CheckPrintType(program_.PrintType);
  // Further copies print the same batch: it is counted and numbered once.
  if (copy > 1) return;
  if (program_.PrintType != "P") {
    program_.InputKDDHOK = false;
    return;
  }
  TOrderListLink* list = windows_.OrderList;
  if (!list) return;

  const std::string day = FormatDateTime("yyyymmdd", Date());
  int& counter = list->PrintBatchNo();
  ++counter;
  TIniFile(program_.ExePath + kBatchCounterFile).WriteInteger("PC", day, counter);
  const std::string batch = BatchNumber(day, counter);

  const bool number = program_.InputKDDHOK;
  TDataSet* rows = list->FHMQ();
  bool numbered = false;
  std::string usedUp;
  if (Usable(rows) && TempPrintQ.Active()) {
    rows->DisableControls();
    ScopeExit enable([&] { rows->EnableControls(); });
    // Numbers handed out before a failing one are kept: the next number is stored too.
    ScopeFailure keepLast([&] {
      if (numbered) WriteLastNumber();
    });
    // One user action: the marks are written under one hold of the lock.
    TKelpWriteBatch oneAction(*rows);
    for (TempPrintQ.First(); !TempPrintQ.Eof(); TempPrintQ.Next()) {
      if (!TempPrintQ.FieldByName("SEL").AsBoolean()) continue;
      if (!rows->Locate("BH", Variant(TempPrintQ.FieldByName("BH").AsInteger()), 0)) continue;
      EditAndPost(*rows, [&] {
        usedUp = MarkWaybill(*rows, number);
        rows->FieldByName("SPLBH").SetAsString(batch);
      });
      numbered = number;
      // The range's last number is given: the batch stops here, with the range's message.
      if (!usedUp.empty()) break;
    }
  }
  if (number) WriteLastNumber();
  program_.InputKDDHOK = false;
  if (!usedUp.empty()) throw ENumberRangeUsedUp(usedUp);
}

}  // namespace quillo
