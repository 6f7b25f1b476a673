// The sender address shown on the main window's sender page and its row in
// mastpost.
#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"

namespace quillo {
namespace {

// DefPostLab shows this caption only when the row's bz field is "Y", the flag that SetDefaultPost
// sets.
constexpr const char* kDefaultSenderCaption = "默认寄件人地址";

// Pairs a mastpost column with the form edit that shows it, so showing, saving and clearing all
// walk one list and keep the same columns.
struct SenderEdit {
  const char* field;
  TEditState TMainFormState::*edit;
};

constexpr SenderEdit kSenderEdits[] = {
    {"postcode", &TMainFormState::PostCodeEdit}, {"cname", &TMainFormState::CNameEdit},
    {"cdw", &TMainFormState::CDWEdit},           {"csfd", &TMainFormState::CSFDEdit},
    {"caddress", &TMainFormState::CAddressEdit}, {"cphone", &TMainFormState::CPhoneEdit},
    {"cmobile", &TMainFormState::CMobileEdit},   {"ccode", &TMainFormState::CCodeEdit},
    {"cmark", &TMainFormState::CMarkEdit},
};
constexpr const char* kAdvertField = "cgg";  // in CGGMemo

}  // namespace

// Acts on the mastpost row named postName. Any mode other than "SHOW", "POST" or "DEL" returns
// false without touching the table. The result is true only when the row was found and the mode's
// work was done.
bool TDataModule1::CZPostInfo(const std::string& postName, std::string_view mode) {
  if (mode != "SHOW" && mode != "POST" && mode != "DEL") return false;
  // While a refusal message is set, POST and DEL are stopped with that message, but SHOW still
  // reads.
  if (mode != "SHOW" && !program_.DatabaseRefusal.empty()) {
    ShowMsg(program_.DatabaseRefusal);
    return false;
  }
  TMainFormState& f = mainForm_;
  // Closes MastPostQ whenever the method leaves, on every return.
  TableCloser closer(MastPostQ);
  // The name is quoted before it enters the filter, so a name that contains a quote still selects
  // only its own row.
  OpenTable(MastPostQ, DatabasePath(), "mastpost", "postname=" + QuoteFilterText(postName), "", true);
  MastPostQ.CheckActive();
  if (MastPostQ.IsEmpty()) {
    // When no row is found, only SHOW clears the page; POST and DEL leave the edits as they stand.
    if (mode == "SHOW") ClearPostInfo();  // what the fields of no row show
    return false;
  }
  if (mode == "SHOW") {
    f.DefPostLab.SetCaption(MastPostQ.FieldByName("bz").AsString() == "Y" ? kDefaultSenderCaption : "");
    for (const SenderEdit& s : kSenderEdits) (f.*s.edit).SetText(MastPostQ.FieldByName(s.field).AsString());
    f.CGGMemo.SetText(MastPostQ.FieldByName(kAdvertField).AsString());
  } else if (mode == "POST") {
    MastPostQ.Edit();
    for (const SenderEdit& s : kSenderEdits) MastPostQ.FieldByName(s.field).SetAsString((f.*s.edit).Text());
    MastPostQ.FieldByName(kAdvertField).SetAsString(f.CGGMemo.Text());
    MastPostQ.Post();
  } else {
    MastPostQ.Delete();
  }
  return true;
}

void TDataModule1::AddPostInfo(const std::string& postName) {
  TableCloser closer(MastPostQ);
  OpenTable(MastPostQ, DatabasePath(), "mastpost", "", "", false);
  MastPostQ.CheckActive();
  // A new row holds only its name and bz "N", so adding a row never makes it the default;
  // duplicate names are not checked here.
  MastPostQ.Append();
  MastPostQ.FieldByName("postname").SetAsString(postName);
  MastPostQ.FieldByName("bz").SetAsString("N");
  MastPostQ.Post();
}

void TDataModule1::SetDefaultPost(const std::string& postName) {
  TableCloser closer(MastPostQ);
  OpenTable(MastPostQ, DatabasePath(), "mastpost", "", "", false);
  MastPostQ.CheckActive();
  // Every row is rewritten: each row whose postname equals postName gets "Y" and every other row
  // gets "N".
  for (MastPostQ.First(); !MastPostQ.Eof(); MastPostQ.Next()) {
    MastPostQ.Edit();
    MastPostQ.FieldByName("bz").SetAsString(MastPostQ.FieldByName("postname").AsString() == postName ? "Y" : "N");
    MastPostQ.Post();
  }
}

void TDataModule1::ClearPostInfo() {
  TMainFormState& f = mainForm_;
  // Blanks the same caption, edits and memo that SHOW fills.
  f.DefPostLab.SetCaption({});
  for (const SenderEdit& s : kSenderEdits) (f.*s.edit).SetText({});
  f.CGGMemo.SetText({});
}

}  // namespace quillo
