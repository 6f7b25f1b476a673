#pragma once
// The designer window TReportDesignerForm over a TDesignerModel of the
// session's template: toolbar (new, open, save, save as, preview, undo,
// redo, copy, paste, delete, align, same size, page setup, variables, zoom,
// grid, background opacity), the palette of object kinds, the page with
// rulers, the inspector and the bands panel. Saving hands the template to
// the session, whose save runs the designer's OnSaveReport; closing with
// changes asks "报表已修改,是否保存?". Modal: the port returns when it closes.
#include <QDialog>

#include "report/DesignerModel.h"
#include "report/PrintPorts.h"

class QButtonGroup;
class QComboBox;
class QScrollArea;
class QToolButton;

namespace quillo {

class DesignBandsPanel;
class DesignCanvas;
class DesignInspector;
class DesignRuler;

class TReportDesignerForm : public QDialog {
  Q_OBJECT
 public:
  TReportDesignerForm(TReportDesignSession& session, QWidget* parent = nullptr);
  ~TReportDesignerForm() override;

  TDesignerModel& Model() { return model_; }
  DesignCanvas& Canvas() { return *canvas_; }

  // The toolbar's handlers; Save returns whether the report counts as saved.
  bool DesignSaveBtnClick();
  bool DesignSaveAsBtnClick();
  void DesignPreviewBtnClick();
  void NewBtnClick();
  void OpenBtnClick();
  void PageSetupBtnClick();
  void VariablesBtnClick();
  // Whether the window may close: asks to save when modified.
  bool CanClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Save(bool saveAs);
  void Changed();
  void SyncRulers();
  bool EditExpression(std::string& text, bool asText);
  void LoadPicture(TObjectRef ref);
  QToolButton* Button(QWidget* bar, const char* name, const QString& caption, std::function<void()> action);

  TReportDesignSession& session_;
  TDesignerModel model_;
  DesignCanvas* canvas_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  DesignRuler* topRuler_ = nullptr;
  DesignRuler* leftRuler_ = nullptr;
  DesignInspector* inspector_ = nullptr;
  DesignBandsPanel* bands_ = nullptr;
  QButtonGroup* palette_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  bool closing_ = false;
};

}  // namespace quillo
