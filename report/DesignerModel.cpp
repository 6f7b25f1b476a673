/*
 * Keeps a report template under edit together with the selection, an undo and a redo stack of
 * whole-template snapshots, and a clipboard. Geometry is worked in page millimetres. Band objects
 * are stored relative to their band's top-left corner, which BandTop and BandRect derive by
 * stacking band heights below the top margin; ObjectRect and PlaceAt convert between the two. Each
 * mutating command calls Push before it changes anything and Changed after, so it becomes one undo
 * step; BeginEdit and EndEdit fold everything in between into a single step, taken only when the
 * template differs. HitTest and SelectInRect walk AllObjects, whose order is the drawing order.
 */
#include "report/DesignerModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillo {

// Normalises a rectangle with a negative width or height (a line drawn up or left) before testing,
// and widens it by tolerance on each side; edges count as inside. Example: x=10, w=-4 spans 6..10,
// so px=5.5 is inside only with a tolerance of at least 0.5.
bool TRectMm::Contains(double px, double py, double tolerance) const {
  const double left = std::min(x, x + w), right = std::max(x, x + w);
  const double top = std::min(y, y + h), bottom = std::max(y, y + h);
  return px >= left - tolerance && px <= right + tolerance && py >= top - tolerance && py <= bottom + tolerance;
}

// Rounds to the nearest hundredth, e.g. 12.3456 becomes 12.35; std::round takes exact halves away
// from zero.
double RoundMm(double value) { return std::round(value * 100.0) / 100.0; }

const char* BandKindCaption(TBandKind kind) {
  switch (kind) {
    case btReportTitle: return "报表标题";
    case btPageHeader: return "页眉";
    case btColumnHeader: return "栏头";
    case btMasterData: return "主项数据";
    case btMasterFooter: return "主项脚注";
    case btPageFooter: return "页脚";
    case btReportSummary: return "报表合计";
  }
  // Reached only for a value outside the listed kinds, which gets an empty caption.
  return "";
}

const char* ObjectNamePrefix(TObjectKind kind) {
  switch (kind) {
    case TObjectKind::Text: return "Memo";
    case TObjectKind::Line: return "Line";
    case TObjectKind::Rectangle: return "Shape";
    case TObjectKind::Picture: return "Picture";
    case TObjectKind::Barcode: return "Barcode";
    case TObjectKind::CheckBox: return "CheckBox";
  }
  // Any kind not listed falls back to the generic prefix.
  return "Object";
}

TDesignerModel::TDesignerModel(TReportTemplate tmpl, unsigned restrictions)
    : tmpl_(std::move(tmpl)), restrictions_(restrictions) {}

// A command is available unless its restriction bit is set in the flags given to the constructor;
// an unlisted command is never available.
bool TDesignerModel::CommandAvailable(TDesignCommand command) const {
  switch (command) {
    case TDesignCommand::NewReport: return !(restrictions_ & rmdrDontCreateReport);
    case TDesignCommand::OpenReport: return !(restrictions_ & rmdrDontLoadReport);
    case TDesignCommand::EditVariables: return !(restrictions_ & rmdrDontEditVariables);
    case TDesignCommand::SaveReport: return !(restrictions_ & rmdrDontSaveReport);
  }
  return false;
}

// Sums the heights of the bands before the given one, starting from the top margin. An index past
// the end stops at the last band's bottom; zero or a negative index gives the top margin. Example:
// margin 10 and heights 20, 15 give band 2 a top of 45.
double TDesignerModel::BandTop(int band) const {
  double top = tmpl_.page.marginTop;
  for (int i = 0; i < band && i < int(tmpl_.bands.size()); ++i) top += tmpl_.bands[size_t(i)].height;
  return top;
}

// The band spans the printable width between the side margins; at() throws std::out_of_range for
// an index outside the band list.
TRectMm TDesignerModel::BandRect(int band) const {
  const TReportPage& page = tmpl_.page;
  return {page.marginLeft, BandTop(band), page.PageWidth() - page.marginLeft - page.marginRight,
          tmpl_.bands.at(size_t(band)).height};
}

// A negative band selects the page's own object list; at() throws std::out_of_range for a bad band
// or object index.
const TReportObject& TDesignerModel::Object(TObjectRef ref) const {
  if (ref.band < 0) return tmpl_.objects.at(size_t(ref.index));
  return tmpl_.bands.at(size_t(ref.band)).objects.at(size_t(ref.index));
}

// Reuses the const lookup; the objects live in tmpl_, which this non-const member may change.
TReportObject& TDesignerModel::MutableObject(TObjectRef ref) {
  return const_cast<TReportObject&>(Object(ref));
}

// Page objects are already in page coordinates; band objects are shifted by the left margin and by
// their band's top.
TRectMm TDesignerModel::ObjectRect(TObjectRef ref) const {
  const TReportObject& o = Object(ref);
  if (ref.band < 0) return {o.x, o.y, o.w, o.h};
  return {tmpl_.page.marginLeft + o.x, BandTop(ref.band) + o.y, o.w, o.h};
}

// Inverse of ObjectRect: takes a page rectangle and stores it relative to the target container,
// rounded to 0.01 mm. Example: margin 10, band top 45 and page point (25, 50.123) store (15,
// 5.12).
void TDesignerModel::PlaceAt(TReportObject& object, int band, const TRectMm& r) const {
  object.x = RoundMm(band < 0 ? r.x : r.x - tmpl_.page.marginLeft);
  object.y = RoundMm(band < 0 ? r.y : r.y - BandTop(band));
  object.w = RoundMm(r.w);
  object.h = RoundMm(r.h);
}

// Band objects come band by band in index order, and this order is what HitTest walks backwards to
// find the topmost body.
std::vector<TObjectRef> TDesignerModel::AllObjects() const {
  std::vector<TObjectRef> refs;
  for (size_t b = 0; b < tmpl_.bands.size(); ++b)
    for (size_t i = 0; i < tmpl_.bands[b].objects.size(); ++i) refs.push_back({int(b), int(i)});
  for (size_t i = 0; i < tmpl_.objects.size(); ++i) refs.push_back({-1, int(i)});
  return refs;  // page objects last: they are drawn over the bands
}

// The first band whose rectangle holds the point wins, so a point on the edge two adjoining bands
// share belongs to the upper one.
int TDesignerModel::BandAt(double x, double y) const {
  for (int b = 0; b < int(tmpl_.bands.size()); ++b)
    if (BandRect(b).Contains(x, y)) return b;
  return -1;
}

bool TDesignerModel::IsSelected(TObjectRef ref) const {
  return std::find(selection_.begin(), selection_.end(), ref) != selection_.end();
}

// Without add the selection is replaced. A reference already present is not added twice, so the
// first entry stays the anchor that Align and SameSize use.
void TDesignerModel::Select(TObjectRef ref, bool add) {
  if (!add) selection_.clear();
  if (!IsSelected(ref)) selection_.push_back(ref);
}

// Normalises both the rubber band and each object rectangle, so negative sizes from dragging up or
// left still work. An object counts when the rectangles overlap or merely touch at an edge;
// objects already selected are skipped to avoid duplicates.
void TDesignerModel::SelectInRect(const TRectMm& rect, bool add) {
  if (!add) selection_.clear();
  const double left = std::min(rect.x, rect.Right()), right = std::max(rect.x, rect.Right());
  const double top = std::min(rect.y, rect.Bottom()), bottom = std::max(rect.y, rect.Bottom());
  for (TObjectRef ref : AllObjects()) {
    const TRectMm r = ObjectRect(ref);
    const double rl = std::min(r.x, r.Right()), rr = std::max(r.x, r.Right());
    const double rt = std::min(r.y, r.Bottom()), rb = std::max(r.y, r.Bottom());
    if (rl <= right && rr >= left && rt <= bottom && rb >= top && !IsSelected(ref)) selection_.push_back(ref);
  }
}

void TDesignerModel::SelectAll() {
  selection_ = AllObjects();
}

// Checks the eight handles of each selected object first, in selection order, then bodies from the
// last drawn down; hit.band is filled even when no object is hit.
TDesignHit TDesignerModel::HitTest(double x, double y, double zoom) const {
  TDesignHit hit;
  hit.band = BandAt(x, y);
  // Converts the handle's half size from screen pixels to mm: at zoom 1 there are 96/25.4 ≈ 3.78
  // px per mm, so 3.5 px is about 0.93 mm each way.
  const double half = kHandlePixels / 2 / PixelsPerMm(zoom);
  // Handles of the selected objects first.
  for (TObjectRef ref : selection_) {
    const TRectMm r = ObjectRect(ref);
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const std::pair<TDesignHandle, std::pair<double, double>> handles[] = {
        {TDesignHandle::TopLeft, {r.x, r.y}},          {TDesignHandle::Top, {cx, r.y}},
        {TDesignHandle::TopRight, {r.Right(), r.y}},   {TDesignHandle::Right, {r.Right(), cy}},
        {TDesignHandle::BottomRight, {r.Right(), r.Bottom()}}, {TDesignHandle::Bottom, {cx, r.Bottom()}},
        {TDesignHandle::BottomLeft, {r.x, r.Bottom()}}, {TDesignHandle::Left, {r.x, cy}}};
    for (const auto& [handle, point] : handles) {
      if (std::abs(x - point.first) <= half && std::abs(y - point.second) <= half) {
        hit.object = ref;
        hit.handle = handle;
        return hit;
      }
    }
  }
  // The topmost body: the last drawn.
  const std::vector<TObjectRef> all = AllObjects();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const TObjectRef ref = *it;
    // A line may have zero width or height, so its body is hit within half a handle of it; other
    // objects need the point inside their rectangle or on its edge.
    const bool thin = Object(ref).kind == TObjectKind::Line;
    if (ObjectRect(ref).Contains(x, y, thin ? half : 0)) {
      hit.object = ref;
      hit.handle = TDesignHandle::Body;
      return hit;
    }
  }
  return hit;
}

// Example: grid 2.5 and value 6.4 give round(2.56)=3, so 7.5. A grid of zero or less leaves the
// value as it is.
double TDesignerModel::Snap(double value) const {
  if (!snapToGrid || grid <= 0) return value;
  return RoundMm(std::round(value / grid) * grid);
}

// Inside an edit only the first Push records the state before the drag; later pushes in the same
// edit are ignored. Otherwise the current state goes onto the undo stack and the redo history is
// dropped, since a new change forks it.
void TDesignerModel::Push() {
  if (editDepth_ > 0) {
    if (!editStart_) editStart_ = Snapshot{tmpl_, selection_};
    return;
  }
  undo_.push_back({tmpl_, selection_});
  redo_.clear();
}

// Inside an edit the flag waits for EndEdit, which sets it only when the template really changed.
void TDesignerModel::Changed() {
  if (editDepth_ == 0) modified_ = true;
}

void TDesignerModel::BeginEdit() { ++editDepth_; }

// An EndEdit without a matching BeginEdit is ignored, and nested edits close only at the outermost
// one. Only the template is compared, so an edit that changed nothing but the selection leaves no
// undo step.
void TDesignerModel::EndEdit() {
  if (editDepth_ == 0 || --editDepth_ > 0) return;
  if (editStart_ && !(editStart_->tmpl == tmpl_)) {
    undo_.push_back(std::move(*editStart_));
    redo_.clear();
    modified_ = true;
  }
  editStart_.reset();
}

// Finds the highest number after prefix among names that are the prefix followed by one to six
// digits, and returns one more; the six-digit cap keeps stoi within int. Example: Memo3 and Memo12
// give Memo13; Memo2a and a bare Memo are ignored; no match gives Memo1.
std::string TDesignerModel::UniqueName(const std::string& prefix) const {
  int highest = 0;
  auto note = [&](const TReportObject& o) {
    if (o.name.size() <= prefix.size() || o.name.compare(0, prefix.size(), prefix) != 0) return;
    const std::string rest = o.name.substr(prefix.size());
    if (rest.size() > 6 || rest.find_first_not_of("0123456789") != std::string::npos) return;
    highest = std::max(highest, std::stoi(rest));
  };
  for (const auto& band : tmpl_.bands)
    for (const auto& o : band.objects) note(o);
  for (const auto& o : tmpl_.objects) note(o);
  return prefix + std::to_string(highest + 1);
}

TObjectRef TDesignerModel::AddObject(TObjectKind kind, double x, double y, double w, double h) {
  // Throws before any change, so a refused add leaves no undo step.
  if (tmpl_.objects.size() + 1 > kMaxTemplateObjects) throw std::runtime_error("报表对象太多");
  Push();
  TReportObject object;
  object.kind = kind;
  object.name = UniqueName(ObjectNamePrefix(kind));
  // A size dragged out on the page; a line may run any way but not be a point.
  const bool sized = kind == TObjectKind::Line ? (w != 0 || h != 0) : (w > 0 && h > 0);
  if (!sized) {
    switch (kind) {
      case TObjectKind::Text: w = 30, h = 6; break;
      case TObjectKind::Line: w = 30, h = 0; break;
      case TObjectKind::Barcode: w = 50, h = 15; break;
      case TObjectKind::CheckBox: w = 4, h = 4; break;
      default: w = 30, h = 20; break;
    }
  }
  if (kind == TObjectKind::Text) object.text = object.name;
  if (kind == TObjectKind::Barcode) object.text = "123456789012";
  // The container is chosen from the unsnapped point while the stored position is snapped; a point
  // outside every band makes a page object.
  const int band = BandAt(x, y);
  PlaceAt(object, band, {Snap(x), Snap(y), w, h});
  TObjectRef ref;
  if (band < 0) {
    tmpl_.objects.push_back(std::move(object));
    ref = {-1, int(tmpl_.objects.size()) - 1};
  } else {
    auto& objects = tmpl_.bands[size_t(band)].objects;
    objects.push_back(std::move(object));
    ref = {band, int(objects.size()) - 1};
  }
  // The new object becomes the only selection.
  selection_ = {ref};
  Changed();
  return ref;
}

// Shifts stored coordinates directly, so objects stay in their containers even when moved outside
// their band's area; the deltas are not snapped.
void TDesignerModel::MoveSelection(double dx, double dy) {
  if (selection_.empty() || (dx == 0 && dy == 0)) return;
  Push();
  for (TObjectRef ref : selection_) {
    TReportObject& o = MutableObject(ref);
    o.x = RoundMm(o.x + dx);
    o.y = RoundMm(o.y + dy);
  }
  Changed();
}

// Works in page coordinates. Each side lambda moves one edge and keeps the opposite edge fixed.
// Example: Left with dx=3 on x=10, w=20 gives x=13, w=17.
void TDesignerModel::Resize(TObjectRef ref, TDesignHandle handle, double dx, double dy) {
  TRectMm r = ObjectRect(ref);
  const bool line = Object(ref).kind == TObjectKind::Line;
  auto left = [&] { r.x += dx, r.w -= dx; };
  auto right = [&] { r.w += dx; };
  auto top = [&] { r.y += dy, r.h -= dy; };
  auto bottom = [&] { r.h += dy; };
  switch (handle) {
    case TDesignHandle::TopLeft: left(), top(); break;
    case TDesignHandle::Top: top(); break;
    case TDesignHandle::TopRight: right(), top(); break;
    case TDesignHandle::Right: right(); break;
    case TDesignHandle::BottomRight: right(), bottom(); break;
    case TDesignHandle::Bottom: bottom(); break;
    case TDesignHandle::BottomLeft: left(), bottom(); break;
    case TDesignHandle::Left: left(); break;
    case TDesignHandle::Body: r.x += dx, r.y += dy; break;
    case TDesignHandle::None: return;
  }
  // Example: dragging Left by 25 on x=10, w=20 gives w=-5, so the right edge at 30 is kept, x
  // becomes 29.5 and w 0.5. For a right or bottom handle the near edge stays and only the size
  // becomes 0.5.
  if (!line) {
    // An edge dragged past the other stops short of it.
    constexpr double kMin = 0.5;
    const bool leftSide = handle == TDesignHandle::Left || handle == TDesignHandle::TopLeft ||
                          handle == TDesignHandle::BottomLeft;
    const bool topSide = handle == TDesignHandle::Top || handle == TDesignHandle::TopLeft ||
                         handle == TDesignHandle::TopRight;
    if (r.w < kMin) {
      if (leftSide) r.x = r.Right() - kMin;
      r.w = kMin;
    }
    if (r.h < kMin) {
      if (topSide) r.y = r.Bottom() - kMin;
      r.h = kMin;
    }
  }
  SetObjectRect(ref, r);
}

// Compares the would-be object with the current one first, so a rectangle that rounds to the same
// stored values pushes no undo step and leaves the modified flag alone.
void TDesignerModel::SetObjectRect(TObjectRef ref, const TRectMm& pageRect) {
  TReportObject moved = Object(ref);
  PlaceAt(moved, ref.band, pageRect);
  if (moved == Object(ref)) return;
  Push();
  MutableObject(ref) = std::move(moved);
  Changed();
}

// Needs at least two selected objects. The anchor's rectangle is taken before any change, and all
// followers are set inside one edit, so the whole operation is one undo step.
void TDesignerModel::ReshapeFollowers(const std::function<void(TRectMm&, const TRectMm&)>& reshape) {
  if (selection_.size() < 2) return;
  const TRectMm anchor = ObjectRect(selection_.front());
  BeginEdit();
  for (size_t i = 1; i < selection_.size(); ++i) {
    TRectMm r = ObjectRect(selection_[i]);
    reshape(r, anchor);
    SetObjectRect(selection_[i], r);
  }
  EndEdit();
}

void TDesignerModel::Align(TDesignAlign how) {
  ReshapeFollowers([how](TRectMm& r, const TRectMm& anchor) {
    switch (how) {
      case TDesignAlign::Left: r.x = anchor.x; break;
      // Right and Bottom line up the far edges: x is the anchor's right minus the object's own
      // width.
      case TDesignAlign::Right: r.x = anchor.Right() - r.w; break;
      case TDesignAlign::Top: r.y = anchor.y; break;
      case TDesignAlign::Bottom: r.y = anchor.Bottom() - r.h; break;
      // Example: anchor x=10, w=40 and an object 20 wide give x = 10 + (40 - 20) / 2 = 20.
      case TDesignAlign::HorzCenter: r.x = anchor.x + (anchor.w - r.w) / 2; break;
      case TDesignAlign::VertCenter: r.y = anchor.y + (anchor.h - r.h) / 2; break;
    }
  });
}

void TDesignerModel::SameSize(TDesignSize what) {
  ReshapeFollowers([what](TRectMm& r, const TRectMm& anchor) {
    // Width copies only the width, Height only the height, and Both copies both.
    if (what != TDesignSize::Height) r.w = anchor.w;
    if (what != TDesignSize::Width) r.h = anchor.h;
  });
}

void TDesignerModel::DeleteSelection() {
  if (selection_.empty()) return;
  Push();
  std::vector<TObjectRef> doomed = selection_;
  // The defaulted comparison orders references by band, with page objects (-1) first, then by
  // index, so each container's indexes run in order.
  std::sort(doomed.begin(), doomed.end());
  // From the back, so the indexes still to erase stay valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    auto& objects = it->band < 0 ? tmpl_.objects : tmpl_.bands[size_t(it->band)].objects;
    objects.erase(objects.begin() + it->index);
  }
  selection_.clear();
  Changed();
}

// Copies object values, so later edits or deletes do not change the clipboard; the container of
// the first selected object decides where pasting goes. Nothing is pushed, since the template does
// not change.
void TDesignerModel::Copy() {
  if (selection_.empty()) return;
  clipboard_.clear();
  clipboardBand_ = selection_.front().band;
  // Objects of another container than the first go along as page objects.
  for (TObjectRef ref : selection_) {
    TReportObject o = Object(ref);
    if (ref.band != clipboardBand_) {
      const TRectMm r = ObjectRect(ref);
      // Converts the object's page rectangle into the first object's container, so it keeps its
      // place on the page.
      PlaceAt(o, clipboardBand_, r);
    }
    clipboard_.push_back(std::move(o));
  }
}

void TDesignerModel::Paste() {
  if (clipboard_.empty()) return;
  Push();
  // A band index that is no longer in the list falls back to the page's own objects.
  const int band = clipboardBand_ < int(tmpl_.bands.size()) ? clipboardBand_ : -1;
  auto& objects = band < 0 ? tmpl_.objects : tmpl_.bands[size_t(band)].objects;
  selection_.clear();
  // Each copy gets a fresh name and is offset 2 mm right and down, and the copies replace the
  // selection. UniqueName sees the copies already pushed, so two pasted Memo objects get
  // consecutive numbers.
  for (TReportObject o : clipboard_) {
    o.name = UniqueName(ObjectNamePrefix(o.kind));
    o.x = RoundMm(o.x + 2);
    o.y = RoundMm(o.y + 2);
    objects.push_back(std::move(o));
    selection_.push_back({band, int(objects.size()) - 1});
  }
  Changed();
}

// An unchanged object is a no-op, so it adds no undo step.
void TDesignerModel::SetObject(TObjectRef ref, const TReportObject& object) {
  if (Object(ref) == object) return;
  Push();
  MutableObject(ref) = object;
  Changed();
}

void TDesignerModel::SetPage(const TReportPage& page) {
  if (tmpl_.page == page) return;
  Push();
  tmpl_.page = page;
  Changed();
}

void TDesignerModel::SetOverlayPrint(bool overlay) {
  if (tmpl_.overlayPrint == overlay) return;
  Push();
  tmpl_.overlayPrint = overlay;
  Changed();
}

// Pushes even when the picture is the same as before. An empty reference stores -1 for no
// background; otherwise the index AddPicture returns is stored.
void TDesignerModel::SetBackground(TPictureRef picture) {
  Push();
  tmpl_.page.background = picture ? tmpl_.AddPicture(std::move(picture)) : -1;
  Changed();
}

// Names the band one past the highest Band followed by one to five digits, e.g. Band1 and Band7
// give Band8. The find_if inserts it before the first band of a later kind, so it follows any
// bands of the same kind. The selection is cleared because band indexes held in it may shift.
int TDesignerModel::AddBand(TBandKind kind) {
  Push();
  TReportBand band;
  band.kind = kind;
  int highest = 0;
  for (const auto& b : tmpl_.bands)
    if (b.name.rfind("Band", 0) == 0 && b.name.size() > 4 && b.name.size() < 10 &&
        b.name.find_first_not_of("0123456789", 4) == std::string::npos)
      highest = std::max(highest, std::stoi(b.name.substr(4)));
  band.name = "Band" + std::to_string(highest + 1);
  // Kept in print order: the kinds run top to bottom.
  auto at = std::find_if(tmpl_.bands.begin(), tmpl_.bands.end(), [&](const TReportBand& b) { return b.kind > kind; });
  const int index = int(at - tmpl_.bands.begin());
  tmpl_.bands.insert(at, std::move(band));
  selection_.clear();
  Changed();
  return index;
}

// Out-of-range indexes are ignored without a step. The band's objects go with it, and the
// selection is cleared because it may point into removed or shifted bands.
void TDesignerModel::RemoveBand(int band) {
  if (band < 0 || band >= int(tmpl_.bands.size())) return;
  Push();
  tmpl_.bands.erase(tmpl_.bands.begin() + band);
  selection_.clear();
  Changed();
}

// Keeps the band's current objects whatever value holds and raises the height to at least 1 mm,
// then compares, so an edit that changes nothing pushes no step; at() throws on a bad index before
// any change.
void TDesignerModel::SetBand(int band, const TReportBand& value) {
  TReportBand changed = value;
  changed.objects = tmpl_.bands.at(size_t(band)).objects;
  changed.height = std::max(changed.height, 1.0);
  if (changed == tmpl_.bands[size_t(band)]) return;
  Push();
  tmpl_.bands[size_t(band)] = std::move(changed);
  Changed();
}

void TDesignerModel::SetVariables(std::vector<TReportVariableDecl> variables) {
  // Ignored without a step when variable editing is restricted or the list is equal to the current
  // one.
  if (!CommandAvailable(TDesignCommand::EditVariables) || variables == tmpl_.variables) return;
  Push();
  tmpl_.variables = std::move(variables);
  Changed();
}

// Pushed like any edit, so a new or opened template can be undone; the modified flag is set too.
void TDesignerModel::ReplaceTemplate(TReportTemplate tmpl) {
  Push();
  tmpl_ = std::move(tmpl);
  selection_.clear();
  Changed();
}

// The current state moves to redo, and the top snapshot restores both the template and the
// selection. Modified is set in every case, even when undoing back to a saved state.
void TDesignerModel::Undo() {
  if (undo_.empty()) return;
  redo_.push_back({tmpl_, selection_});
  tmpl_ = std::move(undo_.back().tmpl);
  selection_ = std::move(undo_.back().selection);
  undo_.pop_back();
  modified_ = true;
}

// Mirror of Undo: the current state moves to the undo stack and the top redo snapshot is restored.
void TDesignerModel::Redo() {
  if (redo_.empty()) return;
  undo_.push_back({tmpl_, selection_});
  tmpl_ = std::move(redo_.back().tmpl);
  selection_ = std::move(redo_.back().selection);
  redo_.pop_back();
  modified_ = true;
}

}  // namespace quillo
