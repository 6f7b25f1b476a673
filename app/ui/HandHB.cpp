/*
 * Lays out the merge dialog in code: a header, a red message label, the grid, an address row and
 * right-aligned OK and Close buttons. Controls get only object names and no text, so the binder
 * can find them and fill in captions and data. Renaming any of them breaks that binding.
 */
#include "app/ui/HandHB.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/grid/DBGridEh.h"

namespace quillo {

THandHBForm::THandHBForm(QWidget* parent) : QDialog(parent) {
  setObjectName("HandHBForm");
  auto* root = new QVBoxLayout(this);
  auto* header = new QLabel(this);
  header->setObjectName("HeaderLabel");
  root->addWidget(header);
  auto* message = new QLabel(this);
  message->setObjectName("MesLab");
  message->setStyleSheet("color: red;");
  root->addWidget(message);
  auto* grid = new TDBGridEh(this);
  grid->setObjectName("NGrid");
  // Stretch factor 1 gives the grid all spare height when the dialog is resized.
  root->addWidget(grid, 1);
  auto* addressRow = new QHBoxLayout;
  auto* caption = new QLabel(this);
  caption->setObjectName("AddressLabel");
  auto* address = new QLabel(this);
  address->setObjectName("DBText1");
  address->setStyleSheet("color: blue;");
  address->setWordWrap(true);
  addressRow->addWidget(caption);
  addressRow->addWidget(address, 1);
  root->addLayout(addressRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (const char* name : {"OKBtn", "CloseBtn"}) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    buttons->addWidget(button);
  }
  root->addLayout(buttons);
  resize(720, 360);
}

}  // namespace quillo
