#pragma once
// The report engine's one error type. Errors about a template or a prepared
// report name the object (or page and item) and the key at fault. The
// English text is for logs and callers; the errors a seller can meet also
// carry the problem and what to do in Chinese (TemplateErrorText).
#include <stdexcept>
#include <string>

namespace quillo {

// The message for bytes that are not a template of this program (an old
// template stream, a binary file, an empty blob).
inline constexpr const char* kNotAReportTemplate = "Not a report template of this program";

class EReportError : public std::runtime_error {
 public:
  explicit EReportError(const std::string& message) : std::runtime_error(message) {}
  // "<where>, <key>: <problem>", e.g. "Memo3, x: number out of range".
  EReportError(std::string where, std::string key, const std::string& problem)
      : std::runtime_error(Compose(where, key, problem)), where_(std::move(where)), key_(std::move(key)) {}

  const std::string& Where() const { return where_; }
  const std::string& Key() const { return key_; }

  // The problem in Chinese and what the seller can do about it; empty when
  // the error has none (TemplateErrorText then says the template is damaged).
  EReportError& InChinese(std::string problem, std::string advice) {
    chinese_ = std::move(problem);
    advice_ = std::move(advice);
    return *this;
  }
  const std::string& Chinese() const { return chinese_; }
  const std::string& Advice() const { return advice_; }

 private:
  static std::string Compose(const std::string& where, const std::string& key, const std::string& problem) {
    std::string text = where;
    if (!key.empty()) text += (text.empty() ? "" : ", ") + key;
    return text.empty() ? problem : text + ": " + problem;
  }
  std::string where_;
  std::string key_;
  std::string chinese_;
  std::string advice_;
};

// What to do about a damaged template, and about a picture too large.
inline constexpr const char* kFetchTemplateAgain = "请重新导入该模板，或在“快递配置”中点“获取模板”重新下载";
inline constexpr const char* kUseSmallerPicture = "请在报表设计器中换用较小的图片后保存";

// The seller's message for an error of the template called name:
// "模板“EMS快递单”无法使用：<problem>。<what to do>。"
std::string TemplateErrorText(const std::string& name, const EReportError& error);

// The same for a picture file the seller chose for a template:
// "图片“a.png”无法使用：<problem>。请换用较小的图片。"
std::string PictureErrorText(const std::string& fileName, const EReportError& error);

}  // namespace quillo
