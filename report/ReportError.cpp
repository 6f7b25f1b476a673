/*
 * Builds the Chinese messages shown for an unusable template or picture. Each prefers the error's
 * Chinese text and falls back to its English what() text.
 */
#include "report/ReportError.h"

namespace quillo {

std::string TemplateErrorText(const std::string& name, const EReportError& error) {
  std::string text = name.empty() ? std::string("模板无法使用：") : "模板“" + name + "”无法使用：";
  if (!error.Chinese().empty()) {
    text += error.Chinese();
  } else {
    // No Chinese wording for this one: the English detail names the place.
    text += "模板已损坏（" + std::string(error.what()) + "）";
  }
  text += "。";
  // An error without advice of its own gets kFetchTemplateAgain.
  text += error.Advice().empty() ? kFetchTemplateAgain : error.Advice();
  return text + "。";
}

std::string PictureErrorText(const std::string& fileName, const EReportError& error) {
  const std::string problem = error.Chinese().empty() ? std::string(error.what()) : error.Chinese();
  return "图片“" + fileName + "”无法使用：" + problem + "。请换用较小的 PNG、JPEG 或 BMP 图片。";
}

}  // namespace quillo
