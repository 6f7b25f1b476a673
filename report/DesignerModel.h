#pragma once
// The designer without its window: the template being designed, the
// selection, hit testing in mm, and every edit as a command that undo and
// redo step through. The window draws Template() and turns mouse and keys
// into these calls; the modified flag tells whether anything changed since
// the last save.
//
// Design coordinates are mm from the page's top-left corner. Page objects
// stand there as they are; the bands are stacked from the top margin down,
// each its height tall, and their objects are placed relative to the band's
// top-left corner at the left margin.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/PrintPorts.h"
#include "report/ReportTemplate.h"

namespace quillo {

// An object of the template: band -1 for the page's own objects.
struct TObjectRef {
  int band = -1;
  int index = 0;
  auto operator<=>(const TObjectRef&) const = default;
};

struct TRectMm {
  double x = 0, y = 0, w = 0, h = 0;
  double Right() const { return x + w; }
  double Bottom() const { return y + h; }
  bool Contains(double px, double py, double tolerance = 0) const;
  bool operator==(const TRectMm&) const = default;
};

enum class TDesignHandle { None, Body, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

struct TDesignHit {
  std::optional<TObjectRef> object;
  TDesignHandle handle = TDesignHandle::None;
  int band = -1;  // the band whose area holds the point; -1 the page
};

enum class TDesignAlign { Left, Right, Top, Bottom, HorzCenter, VertCenter };
enum class TDesignSize { Width, Height, Both };

// The designer's commands that restrictions can take away.
enum class TDesignCommand { NewReport, OpenReport, EditVariables, SaveReport };

class TDesignerModel {
 public:
  explicit TDesignerModel(TReportTemplate tmpl = {}, unsigned restrictions = 0);

  const TReportTemplate& Template() const { return tmpl_; }
  unsigned Restrictions() const { return restrictions_; }
  bool CommandAvailable(TDesignCommand command) const;

  // Handles are this many screen pixels wide at any zoom.
  static constexpr double kHandlePixels = 7;
  static constexpr double kScreenDpi = 96;
  // Pixels per mm at zoom (1 = 100 %).
  static double PixelsPerMm(double zoom) { return zoom * kScreenDpi / 25.4; }

  // Layout of the design view.
  double BandTop(int band) const;
  TRectMm BandRect(int band) const;
  TRectMm ObjectRect(TObjectRef ref) const;  // in page coordinates
  const TReportObject& Object(TObjectRef ref) const;
  std::vector<TObjectRef> AllObjects() const;
  // The band whose area holds the point; -1 none.
  int BandAt(double x, double y) const;

  // Selection.
  const std::vector<TObjectRef>& Selection() const { return selection_; }
  bool IsSelected(TObjectRef ref) const;
  void Select(TObjectRef ref, bool add = false);
  void ClearSelection() { selection_.clear(); }
  // Rubber band: every object whose rectangle meets rect.
  void SelectInRect(const TRectMm& rect, bool add = false);
  void SelectAll();

  // The topmost object at (x, y) mm, with the handle of a selected object
  // there; handles are found before bodies.
  TDesignHit HitTest(double x, double y, double zoom) const;

  // Snap grid for mouse moves and new objects (nudges are never snapped).
  double grid = 1.0;  // mm
  bool snapToGrid = false;
  double Snap(double value) const;

  // Commands; each is one undo step. Edits between BeginEdit and EndEdit
  // (a mouse drag) make one step, taken only when something changed.
  void BeginEdit();
  void EndEdit();
  // At (x, y) with the size w x h, or the kind's default size when none is given.
  TObjectRef AddObject(TObjectKind kind, double x, double y, double w = 0, double h = 0);
  void MoveSelection(double dx, double dy);
  // Moves one edge or corner of ref by (dx, dy); sizes stay at least 0.5 mm
  // (lines may run any way).
  void Resize(TObjectRef ref, TDesignHandle handle, double dx, double dy);
  void SetObjectRect(TObjectRef ref, const TRectMm& pageRect);
  // To the first object selected.
  void Align(TDesignAlign how);
  void SameSize(TDesignSize what);
  void DeleteSelection();
  void Copy();
  bool CanPaste() const { return !clipboard_.empty(); }
  void Paste();
  // The inspector's edits.
  void SetObject(TObjectRef ref, const TReportObject& object);
  void SetPage(const TReportPage& page);
  void SetOverlayPrint(bool overlay);
  // A new background (empty bytes: none); the picture is checked first.
  void SetBackground(TPictureRef picture);
  int AddBand(TBandKind kind);
  void RemoveBand(int band);
  void SetBand(int band, const TReportBand& value);  // objects kept as they are
  void SetVariables(std::vector<TReportVariableDecl> variables);
  // New report / a template opened from a file.
  void ReplaceTemplate(TReportTemplate tmpl);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // A name no object of the template has yet: prefix + the next number.
  std::string UniqueName(const std::string& prefix) const;

 private:
  struct Snapshot {
    TReportTemplate tmpl;
    std::vector<TObjectRef> selection;
  };
  TReportObject& MutableObject(TObjectRef ref);
  void Push();  // before a change
  void Changed();
  void PlaceAt(TReportObject& object, int band, const TRectMm& pageRect) const;
  // Each selected object after the first, in one step; the first stays.
  void ReshapeFollowers(const std::function<void(TRectMm&, const TRectMm& anchor)>& reshape);

  TReportTemplate tmpl_;
  unsigned restrictions_;
  std::vector<TObjectRef> selection_;
  std::vector<Snapshot> undo_, redo_;
  int editDepth_ = 0;
  std::optional<Snapshot> editStart_;
  bool modified_ = false;
  int clipboardBand_ = -1;
  std::vector<TReportObject> clipboard_;
};

// The designer's name of a band kind ("主项数据", ...).
const char* BandKindCaption(TBandKind kind);
// Default names of new objects ("Memo", "Line", ...).
const char* ObjectNamePrefix(TObjectKind kind);
// Positions kept to 0.01 mm so steps of 0.1 mm add up exactly.
double RoundMm(double value);

}  // namespace quillo
