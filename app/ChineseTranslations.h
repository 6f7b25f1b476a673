#pragma once
// Qt's own texts in Chinese for the life of this object: the buttons of its
// message boxes, the file dialog ("查找范围", "取消") and the calendar of the
// date edits (month and day names, through the Chinese locale). Qt's
// translations come from the distribution (qt6-translations-l10n); without
// them Qt's texts stay English and the program goes on.
#include <QLocale>
#include <QTranslator>

namespace quillo {

class TChineseTranslations {
 public:
  TChineseTranslations();
  ~TChineseTranslations();
  TChineseTranslations(const TChineseTranslations&) = delete;
  TChineseTranslations& operator=(const TChineseTranslations&) = delete;

  // Whether Qt's Chinese translation was found and installed.
  bool Loaded() const { return loaded_; }

 private:
  QLocale previousLocale_;
  QTranslator qtbase_;
  bool loaded_ = false;
};

}  // namespace quillo
