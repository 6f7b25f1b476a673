/*
 * Maps the family names templates carry to fonts installed here and builds QFonts at the reference
 * resolution. ResolveFontFamily tries the substitution table first, then the installed families,
 * then falls back to the CJK default, and memoises each answer under a mutex. ReferenceFont uses
 * that family and fixes the pixel size, style, hinting and kerning, so measurements agree across
 * devices.
 */
#include "report/qt/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <cmath>

namespace quillo {
namespace {

// Windows family names templates may carry, and what draws them here.
struct Substitution {
  const char* windowsName;
  const char* family;
};
// A listed name maps only to its target. If that target is not installed, the result stays the CJK
// default, because the mapped flag skips the check of the name itself.
constexpr Substitution kSubstitutions[] = {
    {"宋体", kDefaultCjkFamily},         {"SimSun", kDefaultCjkFamily},
    {"新宋体", "WenQuanYi Micro Hei Mono"}, {"NSimSun", "WenQuanYi Micro Hei Mono"},
    {"黑体", kDefaultCjkFamily},         {"SimHei", kDefaultCjkFamily},
    {"楷体", kDefaultCjkFamily},         {"楷体_GB2312", kDefaultCjkFamily},
    {"KaiTi", kDefaultCjkFamily},        {"仿宋", kDefaultCjkFamily},
    {"仿宋_GB2312", kDefaultCjkFamily},  {"FangSong", kDefaultCjkFamily},
    {"微软雅黑", kDefaultCjkFamily},     {"Microsoft YaHei", kDefaultCjkFamily},
    {"隶书", kDefaultCjkFamily},         {"幼圆", kDefaultCjkFamily},
};

bool Installed(const QString& family) {
  // The installed family list is read on the first call and reused for every later call.
  static const QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

}  // namespace

bool RegisterReportFonts() {
  // The static initialiser calls addApplicationFont only on the first call; later calls return the
  // same stored result.
  static const bool registered = QFontDatabase::addApplicationFont(QString::fromUtf8(kDefaultCjkFontFile)) >= 0;
  return registered;
}

QString ResolveFontFamily(const std::string& family) {
  static QMutex mutex;
  static QHash<QString, QString> resolved;
  const QString name = QString::fromStdString(family);
  QMutexLocker lock(&mutex);
  if (auto it = resolved.constFind(name); it != resolved.constEnd()) return *it;
  QString result = QString::fromUtf8(kDefaultCjkFamily);
  bool mapped = false;
  for (const Substitution& s : kSubstitutions) {
    // The comparison ignores case, so "simsun" matches the "SimSun" entry.
    if (name.compare(QString::fromUtf8(s.windowsName), Qt::CaseInsensitive) == 0) {
      const QString target = QString::fromUtf8(s.family);
      if (Installed(target)) result = target;
      mapped = true;
      break;
    }
  }
  if (!mapped && !name.isEmpty() && Installed(name)) result = name;
  // Every name is cached with its result, including empty and unknown ones, so each distinct name
  // is resolved only once.
  resolved.insert(name, result);
  return result;
}

QFont ReferenceFont(const TReportFont& font) {
  QFont f(ResolveFontFamily(font.name));
  // Points become reference pixels as size × 720 / 72, so a 9 pt font gets 90 pixels. The minimum
  // of 1 keeps very small sizes valid.
  f.setPixelSize(std::max(1, int(std::lround(font.size * kReferenceDpi / 72))));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

}  // namespace quillo
