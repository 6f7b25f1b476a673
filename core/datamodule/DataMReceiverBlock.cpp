// A copied receiver block split into the order form: with full-width commas
// and a postcode at the end (name，mobile，phone，address…，postcode), or with
// commas (name, then a mobile or phone, maybe a phone, then the address).
#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"

namespace quillo {
namespace {

constexpr std::string_view kPhoneOnly = "^([0-9]|(-))+$";

// The text after the first blank up to the next one; empty without a second blank.
std::string SecondWord(std::string_view text) {
  const size_t first = text.find(' ');
  if (first == std::string_view::npos) return {};
  const size_t second = text.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return std::string(text.substr(first + 1, second - first - 1));
}

}  // namespace

void TDataModule1::SetTmallXX(std::string_view rawText) {
  TMainFormState& f = mainForm_;
  const std::string text = Trim(rawText);
  TRegStrings pieces;
  if (MatBool(text, "，\\d{6}$", 0)) {
    const std::string ending = MatStr(text, "，\\d{6}$", 0);
    f.CodeEdit.SetText(ending.substr(ending.size() - 6));
    SplStr(text.substr(0, text.size() - ending.size()), "，", 0, 8, pieces);
    f.NameEdit.SetText(pieces[0]);
    f.MobileEdit.SetText(pieces[1]);
    f.PhoneEdit.SetText(pieces[2]);
    std::string address;
    for (size_t i = 3; i < 8; ++i) address += Trim(pieces[i]);
    f.AddressEdit.SetText(address);
    if (!address.empty()) f.MDDEdit.SetText(SecondWord(address));
    return;
  }

  f.CodeEdit.SetText(MatStr(text, "\\d{6}$", 0));
  SplStr(RepStr(text, "", ",\\d{6}$", 0), ",", 0, 5, pieces);
  size_t next = 0;
  f.NameEdit.SetText(pieces[next++]);
  const std::string phones = Trim(pieces[next++]);
  if (MatBool(phones, "\\d{11,}", 0)) f.MobileEdit.SetText(phones);
  else if (MatBool(phones, kPhoneOnly, 0)) f.PhoneEdit.SetText(phones);
  if (const std::string phone = Trim(pieces[next]); MatBool(phone, kPhoneOnly, 0)) {
    f.PhoneEdit.SetText(phone);
    ++next;
  }
  const std::string first = Trim(pieces[next++]);
  f.MDDEdit.SetText(SecondWord(first));
  std::string address = first + " ";
  for (; next < pieces.size(); ++next) address += pieces[next];
  f.AddressEdit.SetText(address);
}

}  // namespace quillo
