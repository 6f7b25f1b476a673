/*
 * Compiles a parsed template lazily: each band's visible condition, then each object's text,
 * barcode data or check condition, then the page objects, all feeding one aggregate list. A search
 * of the compiled trees then decides whether TOTALPAGES appears anywhere. Parsed templates are
 * cached by their full bytes through weak pointers, so one parse is shared only while some holder
 * keeps it alive.
 */
#include "report/CompiledTemplate.h"

#include <string>
#include <unordered_map>

#include "platform/text/SameText.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

bool UsesName(const TReportExpr* node, std::string_view name) {
  if (!node) return false;
  // SameText makes the match ignore ASCII case, so "TotalPages" counts too.
  if (node->kind == TReportExpr::Name && SameText(node->name, name)) return true;
  for (const auto& arg : node->args)
    if (UsesName(arg.get(), name)) return true;
  return false;
}

bool UsesName(const TCompiledObject& o, std::string_view name) {
  for (const auto& s : o.text.segments)
    if (UsesName(s.expr.get(), name)) return true;
  return UsesName(o.visible.get(), name) || UsesName(o.checked.get(), name);
}

TCompiledObject CompileObject(const TReportObject& o, const std::string& where, TAggregateList& aggregates) {
  // For error messages, unnamed objects are named by their position counted from 1, such as "band
  // 2 object 3" or "page object 1".
  const std::string who = o.name.empty() ? where : o.name;
  TCompiledObject c;
  c.source = &o;
  c.visible = CompileExpression(o.visible, who, "visible", &aggregates);
  if (o.kind == TObjectKind::Text) c.text = CompileText(o.text, who, "text", &aggregates);
  if (o.kind == TObjectKind::Barcode) c.text = CompileText(o.text, who, "data", &aggregates);
  // For a check box, the object's text is compiled as one expression and not as a text template.
  if (o.kind == TObjectKind::CheckBox) c.checked = CompileExpression(o.text, who, "checked", &aggregates);
  return c;
}

std::unordered_map<std::string, std::weak_ptr<const TParsedTemplate>>& Cache() {
  static std::unordered_map<std::string, std::weak_ptr<const TParsedTemplate>> cache;
  return cache;
}

}  // namespace

const TCompiledTemplate& TParsedTemplate::Compiled() const {
  if (compiled_) return *compiled_;
  auto c = std::make_unique<TCompiledTemplate>();
  for (size_t b = 0; b < model_.bands.size(); ++b) {
    const TReportBand& band = model_.bands[b];
    TCompiledBand cb;
    cb.source = &band;
    const std::string bandName = band.name.empty() ? "band " + std::to_string(b + 1) : band.name;
    cb.visible = CompileExpression(band.visible, bandName, "visible", &c->aggregates);
    for (size_t i = 0; i < band.objects.size(); ++i)
      cb.objects.push_back(CompileObject(band.objects[i], bandName + " object " + std::to_string(i + 1), c->aggregates));
    c->bands.push_back(std::move(cb));
  }
  for (size_t i = 0; i < model_.objects.size(); ++i)
    c->pageObjects.push_back(CompileObject(model_.objects[i], "page object " + std::to_string(i + 1), c->aggregates));
  for (const auto& band : c->bands) {
    c->usesTotalPages = c->usesTotalPages || UsesName(band.visible.get(), "TOTALPAGES");
    for (const auto& o : band.objects) c->usesTotalPages = c->usesTotalPages || UsesName(o, "TOTALPAGES");
  }
  for (const auto& o : c->pageObjects) c->usesTotalPages = c->usesTotalPages || UsesName(o, "TOTALPAGES");
  // Stored only after everything has compiled, so if compilation throws, compiled_ stays empty and
  // the next call compiles again.
  compiled_ = std::move(c);
  return *compiled_;
}

TSharedTemplate LoadSharedTemplate(std::string_view bytes) {
  auto& cache = Cache();
  // Dead entries are dropped on every load, so the map does not keep the bytes of released
  // templates.
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  const std::string key(bytes);
  if (auto it = cache.find(key); it != cache.end())
    if (auto shared = it->second.lock()) return shared;
  auto parsed = std::make_shared<const TParsedTemplate>(ReadTemplate(bytes));
  cache[key] = parsed;
  return parsed;
}

TSharedTemplate ShareTemplate(TReportTemplate model) {
  return std::make_shared<const TParsedTemplate>(std::move(model));
}

}  // namespace quillo
