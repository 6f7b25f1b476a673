/*
 * Builds the small widget groups the dialogs share: a right-aligned OK/Cancel row and a line edit
 * with a "..." button. The widgets get fixed object names so callers can find them.
 */
#include "report/ui/DialogParts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace quillo {

// With okAccepts false, OK is left unconnected so the caller can check the input before accepting.
// Cancel always rejects.
TOkCancelRow MakeOkCancelRow(QDialog& dialog, bool okAccepts) {
  TOkCancelRow parts;
  parts.row = new QHBoxLayout;
  parts.row->addStretch(1);
  parts.ok = new QPushButton("确定", &dialog);
  parts.ok->setObjectName("OKBtn");
  parts.ok->setDefault(true);
  parts.cancel = new QPushButton("取消", &dialog);
  parts.cancel->setObjectName("CancelBtn");
  parts.row->addWidget(parts.ok);
  parts.row->addWidget(parts.cancel);
  if (okAccepts) QObject::connect(parts.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(parts.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return parts;
}

TExpressionRow MakeExpressionRow(const char* editName, const char* buttonName, QWidget* parent) {
  TExpressionRow parts;
  parts.row = new QWidget(parent);
  auto* layout = new QHBoxLayout(parts.row);
  layout->setContentsMargins(0, 0, 0, 0);
  parts.edit = new QLineEdit(parts.row);
  parts.edit->setObjectName(editName);
  parts.button = new QPushButton("...", parts.row);
  parts.button->setObjectName(buttonName);
  // The button stays 28 px wide, and the edit takes all the stretch.
  parts.button->setFixedWidth(28);
  // Enter in the field commits it; it does not open the editor.
  parts.button->setAutoDefault(false);
  layout->addWidget(parts.edit, 1);
  layout->addWidget(parts.button);
  return parts;
}

}  // namespace quillo
