/*
 * Builds the progress window's widgets once and reuses them. Open refreshes the title, the prompt,
 * the stop button's visibility and the range, then shows the window; SetPosition moves the bar.
 * Stopping, by the button or by Escape or the close box while the button shows, hides the window
 * before OnStop runs.
 */
#include "app/ports/ProgressWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillo {

TProgressDialog::TProgressDialog()
    : prompt_(new QLabel(this)), bar_(new QProgressBar(this)), stop_(new QPushButton(QStringLiteral("停止"), this)) {
  setObjectName("ProgressForm");
  setWindowModality(Qt::ApplicationModal);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  prompt_->setTextFormat(Qt::PlainText);
  bar_->setTextVisible(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stop_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setFixedWidth(380);
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
}

void TProgressDialog::Open(const QString& title, const QString& prompt, int max, bool stopButton) {
  setWindowTitle(title);
  prompt_->setText(prompt);
  // An empty prompt hides its label, so no blank line shows.
  prompt_->setHidden(prompt.isEmpty());
  stop_->setHidden(!stopButton);
  // A negative max is treated as 0.
  bar_->setRange(0, std::max(max, 0));
  bar_->setValue(0);
  adjustSize();
  show();
  raise();
}

// Positions outside the range are clamped, e.g. 150 on 0..100 shows 100.
void TProgressDialog::SetPosition(int position) { bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum())); }

int TProgressDialog::Position() const { return bar_->value(); }

void TProgressDialog::reject() {
  // QDialog::reject is not called, so without a stop button the window stays open.
  if (!stop_->isHidden()) Stop();
}

void TProgressDialog::Stop() {
  hide();
  if (OnStop) OnStop();
}

}  // namespace quillo
