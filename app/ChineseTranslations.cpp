/*
 * For the lifetime of the object, makes Chinese the default QLocale and installs Qt's own Chinese
 * translator. The destructor removes both.
 */
#include "app/ChineseTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QtGlobal>

namespace quillo {

TChineseTranslations::TChineseTranslations() {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // previousLocale_ was default-constructed before this body ran, so it holds the default locale
  // from before this change.
  QLocale::setDefault(chinese);
  // The translator is installed only when loading succeeded.
  loaded_ = qtbase_.load(chinese, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&qtbase_);
  if (!loaded_) qWarning("Qt's Chinese translation (qtbase_zh_CN.qm) was not found; Qt's own texts stay English");
}

TChineseTranslations::~TChineseTranslations() {
  if (loaded_) QCoreApplication::removeTranslator(&qtbase_);
  QLocale::setDefault(previousLocale_);
}

}  // namespace quillo
