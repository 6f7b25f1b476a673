/*
 * Runs the page setup dialog, which copies the template's page into spin boxes, radio buttons and
 * a check box. Page() rebuilds a TReportPage from that copy, reading back every edited field, so
 * fields the dialog does not show keep their values. The background picture is tracked apart from
 * the page: background_ stays empty until LoadBackground or ClearBackground sets it.
 * hasBackground_ says whether any picture, old or new, is in force, and ShowBackground uses it for
 * the label and to enable the offset and scale boxes. Loading reads and checks the file before
 * changing any state, then offers the paper size that the picture's resolution gives.
 */
#include "report/ui/PageSetupDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/ports/FileDialogPort.h"
#include "platform/ports/PromptPort.h"
#include "report/ReportError.h"
#include "report/ui/DialogParts.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

// A millimetre spin box with one decimal, ranging from 0 to max; callers that need a lower minimum
// set it afterwards.
QDoubleSpinBox* MmEdit(const char* name, double value, double max, QWidget* parent) {
  auto* edit = new QDoubleSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(0, max);
  edit->setDecimals(1);
  edit->setSuffix(" mm");
  edit->setValue(value);
  return edit;
}

// Largest background file accepted: 32 MiB, that is 32 × 2^20 = 33,554,432 bytes.
constexpr size_t kMaxPictureFile = 32u << 20;

}  // namespace

// Pixels divided by dots per metre give metres; multiplying by 10000, rounding and dividing by 10
// gives millimetres to one decimal. For example, 960 pixels at 96 dpi (about 3779.5 dots per
// metre) is 0.254 m, which is 2540 after scaling and so 254.0 mm.
std::pair<double, double> PictureSizeMm(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
  const double dpmX = dotsPerMeterX > 0 ? dotsPerMeterX : 96 / 0.0254;
  const double dpmY = dotsPerMeterY > 0 ? dotsPerMeterY : 96 / 0.0254;
  return {std::round(width / dpmX * 10000) / 10, std::round(height / dpmY * 10000) / 10};
}

TPageSetupDialog::TPageSetupDialog(const TReportTemplate& tmpl, QWidget* parent)
    : QDialog(parent), page_(tmpl.page), hasBackground_(tmpl.page.background >= 0) {
  setObjectName("TPageSetupDialog");
  setWindowTitle("页面设置");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);

  auto* paper = new QGroupBox("纸张", this);
  auto* paperForm = new QFormLayout(paper);
  width_ = MmEdit("PageWidthEdit", page_.width, 3000, paper);
  height_ = MmEdit("PageHeightEdit", page_.height, 3000, paper);
  // Paper sides are held between 10 and 3000 mm.
  width_->setMinimum(10);
  height_->setMinimum(10);
  paperForm->addRow("宽度:", width_);
  paperForm->addRow("高度:", height_);
  auto* orientation = new QHBoxLayout;
  portrait_ = new QRadioButton("纵向", paper);
  portrait_->setObjectName("PortraitRB");
  landscape_ = new QRadioButton("横向", paper);
  landscape_->setObjectName("LandscapeRB");
  (page_.landscape ? landscape_ : portrait_)->setChecked(true);
  orientation->addWidget(portrait_);
  orientation->addWidget(landscape_);
  paperForm->addRow("方向:", orientation);
  layout->addWidget(paper);

  auto* marginBox = new QGroupBox("页边距", this);
  auto* marginForm = new QFormLayout(marginBox);
  // The four edits are stored in the order left, top, right, bottom, and Page() reads margins_ by
  // these same indices.
  const char* names[] = {"MarginLeftEdit", "MarginTopEdit", "MarginRightEdit", "MarginBottomEdit"};
  const char* captions[] = {"左:", "上:", "右:", "下:"};
  const double values[] = {page_.marginLeft, page_.marginTop, page_.marginRight, page_.marginBottom};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = MmEdit(names[i], values[i], 500, marginBox);
    marginForm->addRow(captions[i], margins_[i]);
  }
  layout->addWidget(marginBox);

  auto* backgroundBox = new QGroupBox("底图", this);
  auto* backgroundLayout = new QVBoxLayout(backgroundBox);
  backgroundLab_ = new QLabel(backgroundBox);
  backgroundLab_->setObjectName("BackgroundLab");
  backgroundLayout->addWidget(backgroundLab_);
  auto* backgroundButtons = new QHBoxLayout;
  auto* load = new QPushButton("载入底图...", backgroundBox);
  load->setObjectName("LoadBackgroundBtn");
  auto* clear = new QPushButton("清除底图", backgroundBox);
  clear->setObjectName("ClearBackgroundBtn");
  backgroundButtons->addWidget(load);
  backgroundButtons->addWidget(clear);
  backgroundButtons->addStretch(1);
  backgroundLayout->addLayout(backgroundButtons);
  auto* placeForm = new QFormLayout;
  backgroundLeft_ = MmEdit("BackgroundLeftEdit", 0, kMaxBackgroundOffset, backgroundBox);
  backgroundTop_ = MmEdit("BackgroundTopEdit", 0, kMaxBackgroundOffset, backgroundBox);
  for (QDoubleSpinBox* edit : {backgroundLeft_, backgroundTop_}) {
    edit->setMinimum(-kMaxBackgroundOffset);
    edit->setSingleStep(0.1);
  }
  // The saved offsets are set only after the minimum drops to -kMaxBackgroundOffset. MmEdit's
  // range starts at 0, so a negative offset set earlier would have been clamped to 0.
  backgroundLeft_->setValue(page_.backgroundLeft);
  backgroundTop_->setValue(page_.backgroundTop);
  backgroundScale_ = new QDoubleSpinBox(backgroundBox);
  backgroundScale_->setObjectName("BackgroundScaleEdit");
  // The spin box clamps a saved scale outside kMinBackgroundScale..kMaxBackgroundScale to that
  // range.
  backgroundScale_->setRange(kMinBackgroundScale, kMaxBackgroundScale);
  backgroundScale_->setDecimals(1);
  backgroundScale_->setSuffix(" %");
  backgroundScale_->setValue(page_.backgroundScale);
  placeForm->addRow("左偏移:", backgroundLeft_);
  placeForm->addRow("上偏移:", backgroundTop_);
  placeForm->addRow("缩放:", backgroundScale_);
  backgroundLayout->addLayout(placeForm);
  overlay_ = new QCheckBox("套打(不打印底图)", backgroundBox);
  overlay_->setObjectName("OverlayPrintCB");
  overlay_->setChecked(tmpl.overlayPrint);
  backgroundLayout->addWidget(overlay_);
  layout->addWidget(backgroundBox);
  // LoadBackground raises EReportError on a bad file and is called inside GuardedSlot. A cancelled
  // file dialog loads nothing.
  connect(load, &QPushButton::clicked, this, [this] {
    GuardedSlot([this] {
      TFileDialog dialog;
      dialog.filter = "图片文件(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp";
      if (ExecuteOpenDialog(dialog)) LoadBackground(dialog.fileName);
    });
  });
  connect(clear, &QPushButton::clicked, this, [this] { ClearBackground(); });

  layout->addLayout(MakeOkCancelRow(*this).row);
  // Sets the label and the enabled state of the placement boxes for the starting background.
  ShowBackground();
}

void TPageSetupDialog::ShowBackground() {
  // Only a newly loaded picture has its pixel size shown. A background_ holding a null picture, as
  // ClearBackground leaves it, falls to the else branch with hasBackground_ false.
  if (background_ && *background_) {
    const TReportPicture& picture = **background_;
    backgroundLab_->setText(QString("新底图: %1 x %2 像素").arg(picture.width).arg(picture.height));
  } else {
    backgroundLab_->setText(hasBackground_ ? "已有底图" : "无底图");
  }
  for (QDoubleSpinBox* edit : {backgroundLeft_, backgroundTop_, backgroundScale_}) edit->setEnabled(hasBackground_);
}

void TPageSetupDialog::ResetBackgroundPlace() {
  backgroundLeft_->setValue(0);
  backgroundTop_->setValue(0);
  backgroundScale_->setValue(100);
}

void TPageSetupDialog::LoadBackground(const std::string& fileName) {
  // Errors come in this order: the file cannot be opened, the file is larger than kMaxPictureFile,
  // then whatever MakePicture or CheckPicturePixels raise, rewrapped with PictureErrorText. Every
  // throw comes before background_ or any widget changes, so a bad file leaves the dialog as it
  // was.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EReportError("无法打开图片文件: " + fileName);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > kMaxPictureFile) throw EReportError("图片文件太大: " + fileName);
  TPictureRef picture;
  try {
    picture = MakePicture(std::move(bytes), fileName, "background");
    // Refused here, as the template reader would refuse it once saved.
    CheckPicturePixels(*picture, fileName, "background");
  } catch (const EReportError& e) {
    throw EReportError(PictureErrorText(fileName, e));
  }
  // The QImage is used only for the file's dots per metre; PictureSizeMm reads a value of 0 or
  // less as 96 dpi.
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(picture->bytes.data()), int(picture->bytes.size()));
  background_ = picture;
  hasBackground_ = true;
  // A new picture starts at zero offset and 100 % scale. ShowBackground then enables those boxes,
  // since hasBackground_ is now true.
  ResetBackgroundPlace();
  ShowBackground();
  const auto [w, h] = PictureSizeMm(picture->width, picture->height, image.dotsPerMeterX(), image.dotsPerMeterY());
  const std::string question = "按底图大小 " + QString::number(w, 'f', 1).toStdString() + " x " +
                               QString::number(h, 'f', 1).toStdString() + " mm 设置纸张?";
  // Any answer other than Yes keeps the paper size as typed.
  if (Prompts().MessageBox(question, "页面设置", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // The paper as the picture stands: its longer side across when landscape.
    portrait_->setChecked(true);
    width_->setValue(w);
    height_->setValue(h);
  }
}

void TPageSetupDialog::ClearBackground() {
  // An engaged optional holding a null picture, unlike an empty optional, tells the caller through
  // Background() that the background is to be removed.
  background_ = TPictureRef();
  hasBackground_ = false;
  ResetBackgroundPlace();
  ShowBackground();
}

TReportPage TPageSetupDialog::Page() const {
  TReportPage page = page_;
  page.width = width_->value();
  page.height = height_->value();
  // Only the landscape button is read; the two radio buttons share a parent and exclude each
  // other, so an unchecked landscape means portrait.
  page.landscape = landscape_->isChecked();
  page.marginLeft = margins_[0]->value();
  page.marginTop = margins_[1]->value();
  page.marginRight = margins_[2]->value();
  page.marginBottom = margins_[3]->value();
  page.backgroundLeft = backgroundLeft_->value();
  page.backgroundTop = backgroundTop_->value();
  page.backgroundScale = backgroundScale_->value();
  return page;
}

bool TPageSetupDialog::OverlayPrint() const { return overlay_->isChecked(); }

}  // namespace quillo
