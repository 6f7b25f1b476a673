#pragma once
// The waybill-entry window TScanForm ("批量扫描或录入运单号"): the seller types
// or scans the number of each printed form against the ticked orders of the
// order list, one after the other. It shows the current row of the list's
// ScanQ through DSScan and writes SKDDH of that row; the list opens ScanQ
// before and requeries after (ScanYYDItemClick).
#include <array>
#include <string>

#include "platform/data/DBNavPlus.h"
#include "platform/data/FieldDataLink.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TSearFormState;

class TScanFormState : public TFormState {
 public:
  // Sets TWindowRefs::ScanForm; the destructor clears it.
  explicit TScanFormState(TSearFormState& list);
  ~TScanFormState() override;

  static constexpr int kSKDDHMaxLength = 16;
  // Virtual-key codes of the window's key preview.
  static constexpr int kVKUp = 0x26;
  static constexpr int kVKDown = 0x28;

  TLabelState SKDD{this, "SKDD"};
  TLabelState SName{this, "SName"};
  TLabelState SDW{this, "SDW"};
  TLabelState SMobile{this, "SMobile"};
  TLabelState SAddress{this, "SAddress"};  // word-wrapped by the window
  TEditState SKDDHEdit{this, "SKDDHEdit"};
  TEditState HeadEdit{this, "HeadEdit"};
  TEditState FootEdit{this, "FootEdit"};
  TRadioButtonState RB1{this, "RB1", "Mode"};  // manual entry: prefix and suffix added
  TRadioButtonState RB2{this, "RB2", "Mode"};  // scanner: the number as scanned
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState CloseBtn{this, "CloseBtn"};

  // ScanQ on its first row.
  void FormShow() override;
  // Enter in SKDDHEdit: stores the entry, then the next row.
  void SKDDHEditEnter();
  // The number the entry stands for, by the chosen mode.
  std::string EnteredNumber() const;
  // Stores the entry in the current row without moving.
  void StoreEntry();
  // Up and Down move without storing.
  void FormKeyDown(int key);
  void RBClick();

 private:
  TSearFormState& list_;
  std::array<TFieldDataLink, 5> links_;
};

}  // namespace quillo
