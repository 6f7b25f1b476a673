/*
 * Shows the platform's prompts as modal Qt dialogs over the active window. MessageBox turns a flag
 * word into an icon, a button set, a default button and an escape button, then maps the pressed
 * button back to its ID code. InputQuery and BrowseForFolder write into the caller's string only
 * when the dialog is accepted; otherwise they leave it as it was and return false.
 */
#include "app/ports/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "app/QtText.h"
#include "core/text/qmvfun.h"

namespace quillo {
namespace {

// Bits 8 and 9 of the flags pick the default button by its place: 0x100 selects the second button
// and 0x200 the third.
constexpr int MB_DEFBUTTONMASK = 0x300;

struct TButton {
  const char* text;
  QMessageBox::ButtonRole role;
  int id;
};

std::vector<TButton> ButtonsFor(int flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      return {{"确定", QMessageBox::AcceptRole, IDOK}, {"取消", QMessageBox::RejectRole, IDCANCEL}};
    case MB_YESNOCANCEL:
      return {{"是", QMessageBox::YesRole, IDYES},
              {"否", QMessageBox::NoRole, IDNO},
              {"取消", QMessageBox::RejectRole, IDCANCEL}};
    case MB_YESNO:
      return {{"是", QMessageBox::YesRole, IDYES}, {"否", QMessageBox::NoRole, IDNO}};
    default:
      return {{"确定", QMessageBox::AcceptRole, IDOK}};
  }
}

QMessageBox::Icon IconFor(int flags) {
  switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int QtPrompts::MessageBox(const std::string& text, const std::string& caption, int flags) {
  QMessageBox box(IconFor(flags), Q(caption.empty() ? std::string(kDefaultMsgCaption) : caption),
                  Q(text), QMessageBox::NoButton, QApplication::activeWindow());
  // Texts may come from pages and files: never read as markup.
  box.setTextFormat(Qt::PlainText);
  const std::vector<TButton> buttons = ButtonsFor(flags);
  std::vector<QAbstractButton*> made;
  for (const TButton& b : buttons) made.push_back(box.addButton(QString::fromUtf8(b.text), b.role));
  // For MB_OK with 0x100 the index is 1, but only one button exists, so the first button is taken
  // instead.
  const std::size_t defaultIndex = (flags & MB_DEFBUTTONMASK) >> 8;
  box.setDefaultButton(static_cast<QPushButton*>(made[defaultIndex < made.size() ? defaultIndex : 0]));
  // Escape and the close box answer as the last button (取消, 否, or the only 确定).
  box.setEscapeButton(made.back());
  box.exec();
  // A dialog closed without a matching click falls back to the last button's code, the same answer
  // that escape gives.
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (box.clickedButton() == made[i]) return buttons[i].id;
  }
  return buttons.back().id;
}

bool QtPrompts::InputQuery(const std::string& caption, const std::string& prompt, bool password,
                           int maxLength, std::string& value) {
  QInputDialog dialog(QApplication::activeWindow());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(Q(caption));
  dialog.setLabelText(Q(prompt));
  dialog.setOkButtonText(Q(std::string(kInputOkCaption)));
  dialog.setCancelButtonText(Q(std::string(kInputCancelCaption)));
  // The dialog's own line edit is found by search; if there is none, the length limit and masking
  // are skipped. A maxLength of 0 or less leaves the length open.
  if (QLineEdit* edit = dialog.findChild<QLineEdit*>()) {
    if (maxLength > 0) edit->setMaxLength(maxLength);
    if (password) {
      edit->setEchoMode(QLineEdit::Password);
      edit->setStyleSheet("lineedit-password-character: 42");  // "*"
    }
  }
  dialog.setTextValue(Q(value));
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue().toStdString();
  return true;
}

bool QtPrompts::BrowseForFolder(const std::string& title, std::string& folder) {
  const QString chosen =
      QFileDialog::getExistingDirectory(QApplication::activeWindow(), Q(title), Q(folder));
  // An empty answer means the chooser was cancelled, so folder keeps its earlier value.
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

}  // namespace quillo
