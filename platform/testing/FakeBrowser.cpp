/*
 * Simulates a browser for tests on top of a single body string. Load sets the location and body
 * from Pages, fires the location and progress callbacks and any OnArrive reaction, then finishes
 * either at once or later through the pump. Document reads go through Read, which counts every
 * attempt and raises according to FailingReads and ReadsFail. Element queries rescan body_ with
 * ScanHtmlTags on each call. Element actions only count matches, append to Log and run OnClickId
 * or OnScript reactions; they do not change the body themselves.
 */
#include "platform/testing/FakeBrowser.h"

#include "platform/text/HtmlScan.h"

namespace quillo {
namespace {

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Attribute(const THtmlTag& tag, const char* name) {
  const auto it = tag.Attributes.find(name);
  return it == tag.Attributes.end() ? std::string() : it->second;
}

}  // namespace

void TFakeBrowser::Navigate(const std::string& url) {
  Log.push_back("navigate " + url);
  Load(url, true);
}

void TFakeBrowser::Load(const std::string& url, bool addToHistory) {
  if (addToHistory) {
    // A new navigation drops the entries ahead of the current one: with history a, b, c at index
    // 1, navigating to d leaves a, b, d at index 2. The first load resizes from index -1 to zero.
    history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
    history_.push_back(url);
    historyIndex_ = static_cast<int>(history_.size()) - 1;
  }
  location_ = url;
  const auto page = Pages.find(url);
  body_ = page == Pages.end() ? std::string() : page->second;
  hasDocument_ = true;
  loading_ = true;
  // Each load gets a number. A deferred finish ends only the load that scheduled it, so a newer
  // load or a Stop turns an older pending finish into a no-op.
  const uint64_t number = ++loadNumber_;
  if (OnLocationChange) OnLocationChange(url);
  if (OnProgressChange) OnProgressChange(10, 100);
  // The arrival reaction runs while the load is still in progress, before FinishLoad, so it can
  // change the body or navigate again.
  if (const auto arrive = OnArrive.find(url); arrive != OnArrive.end()) arrive->second(*this);
  if (Pump && LoadMs > 0) {
    Pump->After(LoadMs, [this, number] {
      if (number == loadNumber_) FinishLoad();
    });
  } else {
    FinishLoad();
  }
}

void TFakeBrowser::FinishLoad() {
  // Finishing twice reports progress (0, 0) only once.
  if (!loading_) return;
  loading_ = false;
  if (OnProgressChange) OnProgressChange(0, 0);
}

TWebBrowser* TFakeBrowser::OpenNewWindow(const std::string& url) {
  // Without OnNewWindow the request is refused and null is returned.
  TWebBrowser* target = OnNewWindow ? OnNewWindow(url) : nullptr;
  Log.push_back(std::string(target ? "new window " : "new window refused ") + url);
  if (target) target->Navigate(url);
  return target;
}

void TFakeBrowser::Stop() {
  Log.push_back("stop");
  ++loadNumber_;  // a pending load does not end by itself any more
  FinishLoad();
}

void TFakeBrowser::GoBack() {
  Log.push_back("back");
  // Back and forward move the index and reload without touching history; at either end of the
  // history they only log.
  if (historyIndex_ > 0) Load(history_[static_cast<std::size_t>(--historyIndex_)], false);
}

void TFakeBrowser::GoForward() {
  Log.push_back("forward");
  if (historyIndex_ + 1 < static_cast<int>(history_.size())) Load(history_[static_cast<std::size_t>(++historyIndex_)], false);
}

void TFakeBrowser::Refresh() {
  Log.push_back("refresh");
  // After SetNoDocument, a refresh does nothing except log.
  if (hasDocument_) Load(location_, false);
}

void TFakeBrowser::Read() {
  ++reads_;
  // The order of checks matters: with no document, or while ReadsFail is set, the read raises
  // without using up a FailingReads count.
  if (!hasDocument_) throw EBrowserError("no document");
  if (ReadsFail) throw EBrowserError("document not readable");
  if (FailingReads > 0) {
    --FailingReads;
    throw EBrowserError("document not readable");
  }
}

std::string TFakeBrowser::BodyOuterHTML() {
  Read();
  return "<body>" + body_ + "</body>";
}

std::string TFakeBrowser::BodyInnerHTML() {
  Read();
  return body_;
}

std::string TFakeBrowser::ElementInnerHTML(const std::string& id) {
  Read();
  for (const THtmlTag& tag : ScanHtmlTags(body_)) {
    // The first tag that carries the id wins; its inner HTML is cut from body_ at the offsets the
    // scan reports.
    if (Attribute(tag, "id") == id) return body_.substr(tag.InnerBegin, tag.InnerEnd - tag.InnerBegin);
  }
  throw EBrowserError("no element " + id);
}

std::vector<TBrowserElement> TFakeBrowser::Elements(const std::string& tag) {
  Read();
  const std::string wanted = Lower(tag);
  std::vector<TBrowserElement> elements;
  for (const THtmlTag& t : ScanHtmlTags(body_)) {
    // The wanted name is lower-cased first, and * matches every tag.
    if (wanted != "*" && t.Name != wanted) continue;
    elements.push_back({t.Name, Attribute(t, "id"), Attribute(t, "name"), Attribute(t, "class"),
                        Lower(Attribute(t, "type")), Attribute(t, "value"), Attribute(t, "href"),
                        Attribute(t, "target"), HtmlInnerText(std::string_view(body_).substr(t.InnerBegin, t.InnerEnd - t.InnerBegin))});
  }
  return elements;
}

int TFakeBrowser::SetValueById(const std::string& id, const std::string& value) {
  int count = 0;
  // This only counts the elements with that id and logs. The body stays unchanged and no read is
  // made, so failing reads are not used up.
  for (const THtmlTag& t : ScanHtmlTags(body_))
    if (Attribute(t, "id") == id) ++count;
  Log.push_back("set " + id + "=" + value + (count == 0 ? " (none)" : ""));
  return count;
}

int TFakeBrowser::ClickById(const std::string& id) {
  int count = 0;
  for (const THtmlTag& t : ScanHtmlTags(body_))
    if (Attribute(t, "id") == id) ++count;
  Log.push_back("click " + id + (count == 0 ? " (none)" : ""));
  if (count == 0) return 0;
  // Several matches still count as one click, and the reaction runs only when some element has the
  // id.
  if (const auto reaction = OnClickId.find(id); reaction != OnClickId.end()) reaction->second(*this);
  return 1;
}

int TFakeBrowser::ClickElement(const std::string& tag, int index) {
  const std::string wanted = Lower(tag);
  int seen = 0;
  for (const THtmlTag& t : ScanHtmlTags(body_)) {
    if (t.Name != wanted) continue;
    // The index is zero-based among tags of that name. A reaction runs only when the chosen
    // element has a non-empty id with an entry in OnClickId.
    if (seen++ == index) {
      Log.push_back("click " + wanted + "[" + std::to_string(index) + "]");
      const std::string id = Attribute(t, "id");
      if (const auto reaction = OnClickId.find(id); !id.empty() && reaction != OnClickId.end()) reaction->second(*this);
      return 1;
    }
  }
  Log.push_back("click " + wanted + "[" + std::to_string(index) + "] (none)");
  return 0;
}

int TFakeBrowser::SetSelectedIndex(const std::string& id, int index) {
  int count = 0;
  for (const THtmlTag& t : ScanHtmlTags(body_))
    if (t.Name == "select" && Attribute(t, "id") == id) ++count;
  Log.push_back("select " + id + "=" + std::to_string(index));
  return count;
}

int TFakeBrowser::FillPasswordFields(const std::string& password, int maxFields) {
  int count = 0;
  for (const THtmlTag& t : ScanHtmlTags(body_))
    if (t.Name == "input" && Lower(Attribute(t, "type")) == "password" && count < maxFields) ++count;
  Log.push_back("password " + std::to_string(count) + (password.empty() ? " (empty)" : ""));
  return count;
}

std::string TFakeBrowser::RunPageScript(const std::string& script) {
  Read();
  Log.push_back("script " + script);
  // Keys are tried in the map's sorted order, and only the first key found in the script reacts;
  // the result is always "null".
  for (const auto& [key, reaction] : OnScript) {
    if (script.find(key) != std::string::npos) {
      reaction(*this);
      break;
    }
  }
  return "null";
}

std::vector<THttpCookie> TFakeBrowser::Cookies(const std::string& url) {
  return CookieStore ? CookieStore->CookiesFor(url) : std::vector<THttpCookie>{};
}

}  // namespace quillo
