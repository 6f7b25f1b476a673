/*
 * Builds the three SMS dialogs in code from small helpers that create named widgets, fixed-height
 * memos, two-button rows and red hint labels. Widgets get only object names and no text, so the
 * dialog port can find them and fill in captions. Each dialog ends with FixedDialog, which makes
 * its layout hold it at its content's size and sets its minimum width.
 */
#include "app/ui/SMSWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillo {
namespace {

// Every control goes through this so it carries an object name for binding; the parent owns the
// new widget.
template <class W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

// A fixed height keeps the fixed-size dialog from growing with its text. Passing wrap as false
// turns line wrapping off, which the batch window's log uses.
QPlainTextEdit* Memo(QWidget* parent, const char* name, int height, bool wrap = true) {
  auto* memo = Named<QPlainTextEdit>(parent, name);
  memo->setFixedHeight(height);
  if (!wrap) memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  return memo;
}

// The stretch pushes both buttons to the right edge, with first placed to the left of second.
QHBoxLayout* Buttons(QWidget* parent, const char* first, const char* second) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Named<QPushButton>(parent, first));
  row->addWidget(Named<QPushButton>(parent, second));
  return row;
}

// Single border, title and close box; the port centres it over its owner.
void FixedDialog(QDialog* d, int width) {
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // SetFixedSize makes the layout hold the dialog at its size hint, so the user cannot resize it.
  d->layout()->setSizeConstraint(QLayout::SetFixedSize);
  d->setMinimumWidth(width);
}

QLabel* Hint(QWidget* parent, const char* name) {
  auto* hint = Named<QLabel>(parent, name);
  hint->setStyleSheet("color: #c00000;");
  hint->setWordWrap(true);
  return hint;
}

}  // namespace

TSMSSendPLForm::TSMSSendPLForm(QWidget* parent) : QDialog(parent) {
  auto* root = new QVBoxLayout(this);
  root->addWidget(Named<QLabel>(this, "Label1"));
  root->addWidget(Memo(this, "NRMemo", 90));
  root->addWidget(Named<QLabel>(this, "Label4"));
  root->addWidget(Named<QLabel>(this, "Label2"));
  // Both scroll bars: the log lines are long and not wrapped.
  auto* log = Memo(this, "LogMemo", 180, false);
  log->setReadOnly(true);
  log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  root->addWidget(log);
  root->addWidget(Hint(this, "Label3"));
  root->addLayout(Buttons(this, "SendSMSBtn", "ExitBtn"));
  FixedDialog(this, 520);
}

TSMSSendSingleForm::TSMSSendSingleForm(QWidget* parent) : QDialog(parent) {
  auto* root = new QVBoxLayout(this);
  auto* numbers = new QHBoxLayout;
  numbers->addWidget(Named<QLabel>(this, "Label1"));
  numbers->addStretch(1);
  numbers->addWidget(Named<QLabel>(this, "Label5"));
  root->addLayout(numbers);
  root->addWidget(Memo(this, "MobiMemo", 50));
  root->addWidget(Named<QLabel>(this, "Label2"));
  root->addWidget(Memo(this, "NRMemo", 90));
  root->addWidget(Named<QLabel>(this, "Label4"));
  root->addWidget(Named<QLabel>(this, "Label3"));
  // Unlike the batch window's log, this log wraps its lines and keeps only the vertical scroll bar
  // always on.
  auto* log = Memo(this, "LogMemo", 90);
  log->setReadOnly(true);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  root->addWidget(log);
  root->addWidget(Hint(this, "Label6"));
  root->addLayout(Buttons(this, "SendSMSBtn", "ExitBtn"));
  FixedDialog(this, 460);
}

TSMSNRForm::TSMSNRForm(QWidget* parent) : QDialog(parent) {
  auto* root = new QVBoxLayout(this);
  auto* label = Named<QLabel>(this, "Label1");
  label->setWordWrap(true);
  root->addWidget(label);
  root->addWidget(Memo(this, "Memo1", 120));
  root->addLayout(Buttons(this, "OKBtn", "CloseBtn"));
  FixedDialog(this, 420);
}

}  // namespace quillo
