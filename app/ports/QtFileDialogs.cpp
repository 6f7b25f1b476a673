/*
 * Adapts the platform's file-dialog request to QFileDialog. The platform filter becomes Qt name
 * filters, and StartFolder picks the folder. On acceptance the chosen path and the 1-based filter
 * index are written back into the request, and the folder is remembered for that kind of file.
 */
#include "app/ports/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/ProgramFolder.h"

namespace quillo {

// Each pair's description loses a trailing parenthesised part and then gets the pair's masks,
// space-joined, in parentheses. An empty description leaves only the masks, e.g. "(*.txt *.csv)".
QStringList QtNameFilters(const std::string& filter) {
  QStringList result;
  for (const TFileFilter& entry : ParseFileFilter(filter)) {
    QString description = QString::fromStdString(entry.description).trimmed();
    if (description.endsWith(')')) {
      // lastIndexOf finds the last '(', so only the final parenthesised group is cut.
      const qsizetype open = description.lastIndexOf('(');
      if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList masks;
    for (const std::string& mask : entry.masks) masks << QString::fromStdString(mask);
    const QString patterns = "(" + masks.join(' ') + ")";
    result << (description.isEmpty() ? patterns : description + " " + patterns);
  }
  return result;
}

namespace {

// Files are of one kind when they are offered under the same filter.
std::string KindOfFile(const TFileDialog& dialog) {
  // With no filter, the default extension names the kind.
  return dialog.filter.empty() ? dialog.defaultExt : dialog.filter;
}

}  // namespace

// Order of choice: the caller's initialDir, then the folder of an absolute fileName, then the last
// folder for this kind. After that comes documents (or home when documents does not exist) if
// inDocuments is set, else the program folder.
QString QtFileDialogs::StartFolder(const TFileDialog& dialog) const {
  if (!dialog.initialDir.empty()) return QString::fromStdString(dialog.initialDir);
  const QFileInfo named(QString::fromStdString(dialog.fileName));
  if (named.isAbsolute()) return named.absolutePath();
  const auto last = lastFolders_.find(KindOfFile(dialog));
  if (last != lastFolders_.end()) return last->second;
  if (dialog.inDocuments) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
  }
  return QString::fromStdString(ProgramFolder());
}

bool QtFileDialogs::Execute(TFileDialogKind kind, TFileDialog& dialog) {
  QFileDialog box(QApplication::activeWindow(), QString::fromStdString(dialog.title));
  const bool save = kind == TFileDialogKind::Save;
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(dialog.filter);
  if (!filters.isEmpty()) {
    box.setNameFilters(filters);
    // filterIndex is 1-based; an out-of-range value picks the first filter, e.g. 0 or 5 with 3
    // filters gives 1.
    const int index = dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size() ? dialog.filterIndex : 1;
    box.selectNameFilter(filters[index - 1]);
  }
  QString suffix = QString::fromStdString(dialog.defaultExt);
  while (suffix.startsWith('.')) suffix.remove(0, 1);
  box.setDefaultSuffix(suffix);
  const QString fileName = QString::fromStdString(dialog.fileName);
  box.setDirectory(StartFolder(dialog));
  // Only the bare file name is preselected; the folder came from StartFolder.
  if (!fileName.isEmpty()) box.selectFile(QFileInfo(fileName).fileName());
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.fileName = box.selectedFiles().first().toStdString();
  lastFolders_[KindOfFile(dialog)] = QFileInfo(box.selectedFiles().first()).absolutePath();
  // Converted back to the 1-based index the request uses.
  if (!filters.isEmpty()) dialog.filterIndex = int(filters.indexOf(box.selectedNameFilter())) + 1;
  return true;
}

}  // namespace quillo
