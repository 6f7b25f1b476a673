#pragma once
// The designer's page setup: paper size, orientation and margins; the
// background picture (PNG, JPEG or BMP from a file, with the paper size its
// resolution gives offered), its offset and scale, and the overlay flag
// "套打(不打印底图)".
#include <QDialog>
#include <optional>

#include "report/ReportTemplate.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace quillo {

class TPageSetupDialog : public QDialog {
  Q_OBJECT
 public:
  TPageSetupDialog(const TReportTemplate& tmpl, QWidget* parent = nullptr);

  TReportPage Page() const;
  bool OverlayPrint() const;
  // Set when the background changed: the new picture, or null for none.
  const std::optional<TPictureRef>& Background() const { return background_; }

  // Loads the picture file; offers its paper size. Raises on a bad file.
  void LoadBackground(const std::string& fileName);
  void ClearBackground();

 private:
  void ShowBackground();
  // Puts the background back over the whole page (a new picture, or none).
  void ResetBackgroundPlace();

  TReportPage page_;
  std::optional<TPictureRef> background_;
  bool hasBackground_;
  QDoubleSpinBox* width_;
  QDoubleSpinBox* height_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  QDoubleSpinBox* margins_[4];
  QDoubleSpinBox* backgroundLeft_;
  QDoubleSpinBox* backgroundTop_;
  QDoubleSpinBox* backgroundScale_;
  QCheckBox* overlay_;
  QLabel* backgroundLab_;
};

// The paper size in mm a picture of that many pixels gives at its
// resolution (dots per metre; 0 or less reads as 96 dpi).
std::pair<double, double> PictureSizeMm(int width, int height, int dotsPerMeterX, int dotsPerMeterY);

}  // namespace quillo
