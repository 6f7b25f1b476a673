#pragma once
// The designer's object inspector: position and size in mm, text, font,
// colours, alignment, wrap, stretch, shrink, rotation, frame, fill, line,
// barcode kind and options, visible expression of the one selected object.
// Each edit is one command of the model.
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "report/DesignerModel.h"

class QFormLayout;

namespace quillo {

class DesignInspector : public QWidget {
  Q_OBJECT
 public:
  DesignInspector(TDesignerModel& model, QWidget* parent = nullptr);

  // After the model or the selection changed.
  void Refresh();
  // The text editor of the object's text or visible expression: returns
  // the edited text, or false when cancelled. Set by the window.
  std::function<bool(std::string& text, bool asText)> editExpression;
  // Asks for a picture file; set by the window.
  std::function<void(TObjectRef)> loadPicture;
  // After an edit changed the model.
  std::function<void()> onEdited;

 private:
  template <class W>
  W* Add(const char* name, const QString& caption, W* widget);
  void Apply();

  TDesignerModel& model_;
  QFormLayout* form_;
  std::map<std::string, QWidget*> editors_;
  std::map<std::string, QWidget*> rows_;  // the editor's row label
  bool updating_ = false;
};

}  // namespace quillo
