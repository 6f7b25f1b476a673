// The binder between a form's control states and a window's widgets,
// offscreen: core's writes show at once, the user's changes reach the
// states, clicks reach the handlers, and the check of the widget names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest/QTest>
#include <memory>

#include "app/FormBinder.h"
#include "app/grid/DBGridEh.h"
#include "platform/data/DBGridState.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

// One control of each kind, named after SampleWindow's widgets. RB1 and RB2 share the group
// "Answer", so checking one unchecks the other.
class TSampleFormState : public TFormState {
 public:
  TSampleFormState() : TFormState("TSampleForm") {}
  TEditState NameEdit{this, "NameEdit"};
  TMemoState NoteMemo{this, "NoteMemo"};
  TComboBoxState KindBox{this, "KindBox"};
  // A DropDown combo box becomes an editable widget; KindBox, with the default style, stays
  // non-editable.
  TComboBoxState CourierBox{this, "CourierBox", TComboBoxStyle::DropDown};
  TCheckBoxState AgreeCB{this, "AgreeCB"};
  TRadioButtonState RB1{this, "RB1", "Answer"};
  TRadioButtonState RB2{this, "RB2", "Answer"};
  TDateTimePickerState DayPicker{this, "DayPicker"};
  TLabelState InfoLab{this, "InfoLab"};
  TButtonState OKBtn{this, "OKBtn"};
  TDBGridState LinesGrid{this, "LinesGrid"};
};

// A window with one widget per control, as a layout file would give it.
struct SampleWindow {
  // Every widget is a child of root, which owns it and finds it by object name.
  SampleWindow() {
    root->setWindowTitle("样例");
    Add<QLineEdit>("NameEdit");
    Add<QPlainTextEdit>("NoteMemo");
    Add<QComboBox>("KindBox");
    Add<QComboBox>("CourierBox");
    Add<QCheckBox>("AgreeCB")->setText("同意");
    Add<QRadioButton>("RB1")->setText("新单");
    Add<QRadioButton>("RB2");
    Add<QDateTimeEdit>("DayPicker");
    Add<QLabel>("InfoLab");
    Add<QPushButton>("OKBtn")->setText("确定");
    Add<TDBGridEh>("LinesGrid");
  }
  template <class W>
  W* Add(const char* name) {
    auto* w = new W(root.get());
    w->setObjectName(name);
    return w;
  }
  template <class W>
  W* Get(const char* name) const {
    return root->findChild<W*>(name);
  }
  std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
};

// All state here is set before the binder exists, so building the binder must push it into the
// widgets.
TEST(FormBinder, CoreWritesShowAtOnce) {
  TSampleFormState form;
  form.NameEdit.SetText("张三");
  form.NoteMemo.SetText("第一行\r\n第二行\n第三行");
  form.KindBox.SetItems({"现付", "月结", "到付"});
  form.KindBox.SetItemIndex(1);
  form.CourierBox.SetItems({"顺丰", "中通"});
  form.CourierBox.SetText("申通");
  form.AgreeCB.SetChecked(true);
  form.RB2.SetChecked(true);
  form.DayPicker.SetDateTime(EncodeDate(2013, 5, 6));
  form.InfoLab.SetCaption("<b>不是标记</b>");
  form.OKBtn.SetEnabled(false);
  SampleWindow w;
  TFormBinder binder(form, *w.root);

  EXPECT_EQ(w.Get<QLineEdit>("NameEdit")->text(), "张三");
  // Both CRLF and LF line ends become LF in the widget.
  EXPECT_EQ(w.Get<QPlainTextEdit>("NoteMemo")->toPlainText(), "第一行\n第二行\n第三行");
  auto* kind = w.Get<QComboBox>("KindBox");
  EXPECT_FALSE(kind->isEditable());
  EXPECT_EQ(kind->count(), 3);
  EXPECT_EQ(kind->currentText(), "月结");
  auto* courier = w.Get<QComboBox>("CourierBox");
  EXPECT_TRUE(courier->isEditable());
  EXPECT_EQ(courier->currentText(), "申通");
  EXPECT_TRUE(w.Get<QCheckBox>("AgreeCB")->isChecked());
  EXPECT_TRUE(w.Get<QRadioButton>("RB2")->isChecked());
  EXPECT_EQ(w.Get<QDateTimeEdit>("DayPicker")->date(), QDate(2013, 5, 6));
  EXPECT_EQ(w.Get<QLabel>("InfoLab")->text(), "<b>不是标记</b>");
  // The caption is shown as plain text, so the markup appears literally.
  EXPECT_EQ(w.Get<QLabel>("InfoLab")->textFormat(), Qt::PlainText);
  EXPECT_FALSE(w.Get<QPushButton>("OKBtn")->isEnabled());
  // Captions the state lacks come from the layout; the window title is the form's caption.
  EXPECT_EQ(form.AgreeCB.Caption(), "同意");
  EXPECT_EQ(form.Caption(), "样例");

  form.NameEdit.SetText("李四");
  form.NoteMemo.Lines().Add("第四行");
  // New items clear the selection, so the index becomes -1.
  form.KindBox.SetItems({"其它"});
  form.CourierBox.SetItemIndex(1);
  form.RB1.SetChecked(true);
  form.DayPicker.SetDateTime(EncodeDate(1899, 12, 30));
  form.AgreeCB.SetCaption("不同意");
  form.NameEdit.SetVisible(false);
  form.OKBtn.SetEnabled(true);
  form.SetCaption("新标题");

  EXPECT_EQ(w.Get<QLineEdit>("NameEdit")->text(), "李四");
  EXPECT_TRUE(w.Get<QLineEdit>("NameEdit")->isHidden());
  EXPECT_EQ(w.Get<QPlainTextEdit>("NoteMemo")->toPlainText(), "第一行\n第二行\n第三行\n第四行");
  EXPECT_EQ(kind->count(), 1);
  EXPECT_EQ(kind->currentIndex(), -1);
  EXPECT_EQ(courier->currentText(), "中通");
  EXPECT_TRUE(w.Get<QRadioButton>("RB1")->isChecked());
  EXPECT_FALSE(w.Get<QRadioButton>("RB2")->isChecked());
  EXPECT_EQ(w.Get<QDateTimeEdit>("DayPicker")->date(), QDate(1899, 12, 30));
  EXPECT_EQ(w.Get<QCheckBox>("AgreeCB")->text(), "不同意");
  EXPECT_TRUE(w.Get<QPushButton>("OKBtn")->isEnabled());
  EXPECT_EQ(w.root->windowTitle(), "新标题");
}

// Handlers are set before binding, and each one records its control's name.
TEST(FormBinder, TheUsersChangesReachTheStateAndClicksTheHandlers) {
  TSampleFormState form;
  form.KindBox.SetItems({"现付", "月结"});
  form.CourierBox.SetItems({"顺丰", "中通"});
  std::vector<std::string> clicks;
  for (const char* name : {"AgreeCB", "RB1", "KindBox", "OKBtn"})
    form.SetOnClick(name, [&clicks, name] { clicks.push_back(name); });
  SampleWindow w;
  TFormBinder binder(form, *w.root);

  QTest::keyClicks(w.Get<QLineEdit>("NameEdit"), "Wang");
  EXPECT_EQ(form.NameEdit.Text(), "Wang");
  w.Get<QPlainTextEdit>("NoteMemo")->setPlainText("一\n二");
  // LF from the widget becomes CRLF in the state, which counts two lines.
  EXPECT_EQ(form.NoteMemo.Text(), "一\r\n二");
  EXPECT_EQ(form.NoteMemo.Lines().Count(), 2);

  auto* kind = w.Get<QComboBox>("KindBox");
  kind->setCurrentIndex(1);
  // setCurrentIndex does not emit activated in Qt, so the signal is sent by hand; this is why
  // KindBox is the first click recorded.
  emit kind->activated(1);  // what a pick in the list does
  EXPECT_EQ(form.KindBox.Text(), "月结");
  QTest::keyClicks(w.Get<QComboBox>("CourierBox"), "zt");
  EXPECT_EQ(form.CourierBox.Text(), "zt");
  // Typed text that is not one of the items leaves no item selected.
  EXPECT_EQ(form.CourierBox.ItemIndex(), -1);

  w.Get<QCheckBox>("AgreeCB")->click();
  EXPECT_TRUE(form.AgreeCB.Checked());
  auto* rb1 = w.Get<QRadioButton>("RB1");
  rb1->click();
  rb1->click();  // clicking the checked button keeps it checked
  EXPECT_TRUE(form.RB1.Checked());
  EXPECT_TRUE(rb1->isChecked());
  w.Get<QRadioButton>("RB2")->click();
  EXPECT_FALSE(form.RB1.Checked());
  EXPECT_FALSE(rb1->isChecked());

  // Midnight UTC on a date maps to EncodeDate of that same date.
  w.Get<QDateTimeEdit>("DayPicker")->setDateTime(QDateTime(QDate(2020, 2, 29), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(form.DayPicker.DateTime(), EncodeDate(2020, 2, 29));

  w.Get<QPushButton>("OKBtn")->click();
  form.OKBtn.SetEnabled(false);
  w.Get<QPushButton>("OKBtn")->click();  // disabled: nothing
  // Each click on RB1 reaches its handler, even when it is already checked. RB2 has no handler,
  // and a disabled button reports nothing.
  EXPECT_EQ(clicks, (std::vector<std::string>{"KindBox", "AgreeCB", "RB1", "RB1", "OKBtn"}));
}

// The exception's text is shown through the prompt port, and typing afterwards still reaches the
// state.
TEST(FormBinder, AThrowingHandlerIsShownAndTheWindowGoesOn) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("坏了");
  TSampleFormState form;
  form.SetOnClick("OKBtn", [] { throw std::runtime_error("坏了"); });
  SampleWindow w;
  TFormBinder binder(form, *w.root);
  w.Get<QPushButton>("OKBtn")->click();
  QTest::keyClicks(w.Get<QLineEdit>("NameEdit"), "x");
  EXPECT_EQ(form.NameEdit.Text(), "x");
  EXPECT_TRUE(prompts.AllAnswered());
}

// Once the binder is gone, typing no longer reaches the state. Once the window is gone, writes to
// the state must not touch the deleted widgets.
TEST(FormBinder, EitherSideMayGoFirst) {
  TSampleFormState form;
  {
    SampleWindow w;
    {
      TFormBinder binder(form, *w.root);
    }
    QTest::keyClicks(w.Get<QLineEdit>("NameEdit"), "after");
    EXPECT_EQ(form.NameEdit.Text(), "");
  }
  auto w = std::make_unique<SampleWindow>();
  TFormBinder binder(form, *w->root);
  w.reset();
  form.NameEdit.SetText("still fine");
  form.KindBox.SetItems({"a"});
}

// The binder gives the grid widget the grid's state, and a second binder leaves it as it is.
TEST(FormBinder, GridsAreBoundToTheirState) {
  TSampleFormState form;
  SampleWindow w;
  TFormBinder binder(form, *w.root);
  EXPECT_EQ(w.Get<TDBGridEh>("LinesGrid")->State(), &form.LinesGrid);
  TFormBinder again(form, *w.root);  // a grid keeps the state it has
  EXPECT_EQ(w.Get<TDBGridEh>("LinesGrid")->State(), &form.LinesGrid);
}

// CheckWidgets returns one message per mismatched control, in the order the controls are declared:
// AgreeCB, RB1, InfoLab, OKBtn, LinesGrid.
TEST(FormBinder, CheckNamesEveryControlWithoutItsWidget) {
  TSampleFormState form;
  SampleWindow w;
  EXPECT_TRUE(TFormBinder::CheckWidgets(form, *w.root).empty());

  // Deleting a widget also removes it from root's children, so findChild no longer returns it.
  delete w.Get<QLabel>("InfoLab");
  delete w.Get<QCheckBox>("AgreeCB");
  w.Add<QLineEdit>("AgreeCB");    // an edit where a check box belongs
  w.Add<QPushButton>("RB1");      // a second widget of that name
  delete w.Get<QPushButton>("OKBtn");
  w.Add<QCheckBox>("OKBtn");      // a check box is no button
  delete w.Get<TDBGridEh>("LinesGrid");
  w.Add<QTableView>("LinesGrid");  // a plain table cannot show a grid's state
  EXPECT_EQ(TFormBinder::CheckWidgets(form, *w.root),
            (std::vector<std::string>{"AgreeCB: QLineEdit, not a check box", "RB1: 2 widgets",
                                      "InfoLab: no widget", "OKBtn: QCheckBox, not a button",
                                      "LinesGrid: QTableView, not a grid"}));
}

}  // namespace
}  // namespace quillo
