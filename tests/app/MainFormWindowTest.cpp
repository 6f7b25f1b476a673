// The main window as a person uses it, on a temporary program folder with
// the delivered database: an order typed into the widgets and saved,
// rewritten and deleted; the print menu against a recording print road; the
// sender page; the numeric key filter. The handlers' decision tables run
// without a window (tests/app/forms).
#include <gtest/gtest.h>

#include <QLabel>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DataSetTableModel.h"
#include "app/grid/DBNavPlusWidget.h"
#include "app/ui/main.h"
#include "app/MainFormFixture.h"
#include "core/datamodule/PrintRoad.h"
#include "core/orderlist/SearFormState.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/Printers.h"

namespace quillo {
namespace {

// The printing road as a recorder: what was asked, and what LoadMyReport answers.
struct RecordingPrintRoad : TPrintRoad {
  bool LoadMyReport(const std::string& name, const std::string& action) override {
    calls.push_back("LoadMyReport " + name + " " + action);
    return loads;
  }
  bool LoadMyReportDB(const std::string&, TDataSet&) override { return true; }
  bool LoadMyReportALLDB(const std::string&, const std::string&, const std::string&) override { return true; }
  bool PrintFHD(const std::string&, TDataSet&) override { return true; }
  bool PrintALLFHD(const std::string&, const std::string&, const std::string&) override { return true; }
  void PrintBB(const std::string& category) override { calls.push_back("PrintBB " + category); }
  void showmenu(const std::string& category) override { calls.push_back("showmenu " + category); }
  void showreport(const std::string&) override {}
  void designreport(const std::string&) override {}
  void NsetupClick() override {}
  std::vector<std::string> calls;
  bool loads = true;
};

class MainFormWindowTest : public apptest::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    dm->SetPrintRoad(&road);
    // No page capture on the clipboard: the start-up collection finds nothing.
    apptest::WriteFile(Path(kSettingsFile), "[IECCB]\r\nFromClipbrd=0\r\n");
  }
  TMainForm& Shown() {
    TMainForm& form = Window();
    form.show();
    form.activateWindow();
    return form;
  }
  template <class T>
  T* Widget(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Typed character by character as key events carrying their text (any script).
  static void Keys(QWidget* w, const QString& text) {
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  void Type(const char* edit, const QString& text) {
    auto* w = Widget<QLineEdit>(edit);
    w->setFocus();
    Keys(w, text);
  }
  void Press(const char* button) { QTest::mouseClick(Widget<QAbstractButton>(button), Qt::LeftButton); }

  // One detail line typed into the grid: the navigator's 增加, the cells, its 保存.
  void TypeLine(const QString& xh, const QString& goods, const QString& sl, const QString& dj) {
    auto* nav = Widget<TDBNavPlusWidget>("DBNavPlus1");
    auto* grid = Widget<TDBGridEh>("DBGridEh1");
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    nav->Button(nbInsert)->click();
    // The new line is the row whose 序号 is still empty.
    int row = 0;
    while (row < grid->model()->rowCount() &&
           !grid->model()->index(row, Column(*grid, "序号")).data().toString().isEmpty())
      ++row;
    for (auto [title, text] : {std::pair{"序号", xh}, {"商品名称", goods}, {"数量", sl}, {"单价", dj}}) {
      const QModelIndex cell = grid->model()->index(row, Column(*grid, title));
      grid->setCurrentIndex(cell);
      grid->edit(cell);
      QLineEdit* editor = nullptr;  // the cell's open editor
      for (QLineEdit* e : grid->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
      ASSERT_NE(editor, nullptr) << title;
      editor->setText(text);
      QTest::keyClick(editor, Qt::Key_Tab);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    }
    nav->Button(nbPost)->click();
  }
  static int Column(TDBGridEh& grid, const QString& title) {
    for (int c = 0; c < grid.model()->columnCount(); ++c)
      if (grid.model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    ADD_FAILURE() << title.toStdString();
    return -1;
  }

  RecordingPrintRoad road;
};

TEST_F(MainFormWindowTest, EveryNamedControlIsAWidgetOfItsKind) {
  TMainForm& form = Window();
  EXPECT_EQ(TFormBinder::CheckWidgets(main, form), std::vector<std::string>{});
  EXPECT_EQ(form.size(), QSize(574, 441));
  EXPECT_TRUE(Widget<QWidget>("OtherPanel")->isHidden());
  EXPECT_NE(Widget<QTextBrowser>("WebB1"), nullptr);
  EXPECT_FALSE(Widget<QWidget>("JKToolBtn")->isVisibleTo(&form));
  EXPECT_FALSE(Widget<QWidget>("CustomBtn")->isVisibleTo(&form));
  // The grid: ten columns in order, money as 0.00, a yellow footer, rows of 28.
  const TGridLayout& grid = main.DBGridEh1.Layout();
  std::vector<std::string> fields;
  for (const TGridColumn& c : grid.Columns) fields.push_back(c.FieldName);
  EXPECT_EQ(fields, (std::vector<std::string>{"XH", "HWName", "SPATT", "SL", "DJ", "YHJE", "JE", "SPACKAGE", "SPBM",
                                              "SPMemo"}));
  EXPECT_EQ(grid.ColumnByField("JE")->DisplayFormat, "0.00");
  EXPECT_EQ(grid.ColumnByField("XH")->Footer.Text, "合计：");
  EXPECT_EQ(grid.RowHeight, 28);
  EXPECT_TRUE(grid.EnterAsTab);
  EXPECT_TRUE(grid.FindDialog);
  EXPECT_EQ(grid.FooterColor, clYellow);
  EXPECT_EQ(main.DBNavPlus1.DataSource(), &dm->DSFH);
  for (TNavigateBtn b : {nbInsert, nbDelete, nbPost, nbCancel}) EXPECT_TRUE(main.DBNavPlus1.ButtonVisible(b));
  EXPECT_FALSE(main.DBNavPlus1.ButtonVisible(nbFirst));
  // The printer lists: the default printer's empty item first.
  EXPECT_EQ(main.PrintABox.Items(), (std::vector<std::string>{"", "HP 1020", "Zebra"}));
  EXPECT_EQ(main.PrintBBox.Items(), main.PrintABox.Items());
}

TEST_F(MainFormWindowTest, APersonTypesSavesRewritesAndDeletesAnOrder) {
  Shown();
  Type("NameEdit", "王五");
  Type("AddressEdit", "杭州市西湖区文三路90号");
  Type("MobileEdit", "13800000000");
  Type("WeightEdit", "1.5");
  TypeLine("1", "围巾", "2", "30");
  TypeLine("2", "手套", "1", "15");
  // What the person sees, page by page (build/screenshots/main-N.png).
  std::filesystem::create_directories(QUILLO_SCREENSHOTS);
  auto* pages = Widget<QTabWidget>("PageControl1");
  auto* settings = Widget<QTabWidget>("SettingsPages");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    window->grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/main-%1.png").arg(i + 1));
  }
  pages->setCurrentIndex(4);
  for (int i = 1; i < settings->count(); ++i) {
    settings->setCurrentIndex(i);
    window->grab().save(QString::fromUtf8(QUILLO_SCREENSHOTS "/main-5-%1.png").arg(i + 1));
  }
  pages->setCurrentIndex(0);
  prompts.ExpectMessage("保存成功");
  Press("PostDBtn");

  ASSERT_EQ(OrderCount(), 1u);
  const int32_t bh = program.CurBH;
  ASSERT_GT(bh, 0);
  EXPECT_EQ(Head(bh, {"SName", "SAddress", "SMobile", "SWeight", "SJE"}), "王五|杭州市西湖区文三路90号|13800000000|1.5|75");
  // 增加 puts the new line before the current one; lines are numbered as the grid shows them.
  EXPECT_EQ(StoredLines(bh), (std::vector<std::string>{"1|手套", "2|围巾"}));

  // A changed name and 保存 rewrite the same row.
  auto* nameEdit = Widget<QLineEdit>("NameEdit");
  nameEdit->setFocus();
  QTest::keyClick(nameEdit, Qt::Key_A, Qt::ControlModifier);  // select all, then type over it
  Keys(nameEdit, "王六");
  prompts.ExpectMessage("保存成功");
  Press("PostDBtn2");
  EXPECT_EQ(OrderCount(), 1u);
  EXPECT_EQ(program.CurBH, bh);
  EXPECT_EQ(Head(bh, {"SName"}), "王六");

  // 删除 asks first; Cancel keeps the order.
  prompts.ExpectMessage("是否删除该收件人信息?", IDCANCEL);
  Press("DelDBtn");
  EXPECT_EQ(OrderCount(), 1u);
  // With a delete password: a wrong one is refused, the right one deletes.
  program.IsDelDD = true;
  program.DelDDPwd = "Pw1";
  prompts.ExpectInput("pw1", "请输入删除密码:").ExpectMessage("密码不正确,不能删除订单");
  Press("DelDBtn");
  EXPECT_EQ(OrderCount(), 1u);
  prompts.ExpectInput("Pw1").ExpectMessage("删除成功");
  Press("DelDBtn");
  EXPECT_EQ(OrderCount(), 0u);
  EXPECT_EQ(StoredLines(bh), std::vector<std::string>{});
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_EQ(main.NameEdit.Text(), "");
  // Nothing stored: 删除 asks nothing.
  Press("DelDBtn");
}

// Qt's warnings while a scope runs.
class WarningLog {
 public:
  WarningLog() : previous_(qInstallMessageHandler(&WarningLog::Keep)) { Kept().clear(); }
  ~WarningLog() { qInstallMessageHandler(previous_); }
  static QStringList& Kept() {
    static QStringList kept;
    return kept;
  }

 private:
  static void Keep(QtMsgType, const QMessageLogContext&, const QString& text) { Kept() << text; }
  QtMessageHandler previous_;
};

TEST_F(MainFormWindowTest, AfterAddTheNewLineIsTypedIntoAndAfterSaveTheGridLeavesEditing) {
  Shown();
  WarningLog warnings;
  auto* nav = Widget<TDBNavPlusWidget>("DBNavPlus1");
  auto* grid = Widget<TDBGridEh>("DBGridEh1");
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(1);
  nav->Button(nbInsert)->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(grid->currentIndex().column(), Column(*grid, "序号"));
  EXPECT_EQ(grid->currentIndex().row(), grid->DataModel()->CurrentRow());

  // An editor still open on the next cell when 保存 is pressed closes with the post.
  TypeLine("1", "围巾", "2", "30");
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
  EXPECT_EQ(grid->FrozenView()->indexWidget(grid->currentIndex()), nullptr);
  // A click elsewhere does not bring an editor back.
  Widget<QLineEdit>("KDDHEdit")->setFocus();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
  for (QLineEdit* e : grid->findChildren<QLineEdit*>()) EXPECT_FALSE(e->isVisible());
  EXPECT_TRUE(warnings.Kept().filter("does not belong").isEmpty()) << warnings.Kept().join("\n").toStdString();
}

TEST_F(MainFormWindowTest, SaveKeepsWhatTheOpenCellEditorHolds) {
  Shown();
  auto* nav = Widget<TDBNavPlusWidget>("DBNavPlus1");
  auto* grid = Widget<TDBGridEh>("DBGridEh1");
  Widget<QTabWidget>("PageControl1")->setCurrentIndex(1);
  nav->Button(nbInsert)->click();
  QCoreApplication::processEvents();
  const int row = grid->DataModel()->CurrentRow();
  auto openEditor = [&](const char* title) {
    const QModelIndex cell = grid->model()->index(row, Column(*grid, title));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    return editor;
  };
  QLineEdit* xh = openEditor("序号");
  ASSERT_NE(xh, nullptr);
  xh->setText("1");
  QTest::keyClick(xh, Qt::Key_Tab);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The price is typed and 保存 pressed straight away, with no Tab or Enter.
  QLineEdit* price = openEditor("单价");
  ASSERT_NE(price, nullptr);
  price->setText("12.5");
  nav->Button(nbPost)->click();
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(grid->model()->index(row, Column(*grid, "单价")).data().toDouble(), 12.5);
  EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
}

TEST_F(MainFormWindowTest, SaveSaysSoOnlyWhenTheOrderWasStored) {
  StoreOrder({{"SName", "张三"}, {"SOrderID", "1001"}});
  TMainForm& form = Shown();
  (void)form;
  main.IECCB3.SetChecked(true);  // ask about an order id already stored
  struct Case {
    const char* name;
    std::vector<ScriptedDialogs::Action> answer;
    bool stored;
  } cases[] = {
      {"不保存", {ScriptedDialogs::Check("RB3"), ScriptedDialogs::Click("OKBtn")}, false},
      {"定位", {ScriptedDialogs::Check("RB4"), ScriptedDialogs::Click("OKBtn")}, false},
      {"closed", {}, false},
      {"as a new order", {ScriptedDialogs::Check("RB1"), ScriptedDialogs::Click("OKBtn")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.CurBH = 0;
    TypeOrder("张三", "1001", "买家已付款");
    const size_t before = OrderCount();
    dialogs.Expect("TSaveTXForm", c.answer);
    if (c.stored) prompts.ExpectMessage("保存成功");
    Press("PostDBtn");
    EXPECT_EQ(OrderCount(), before + (c.stored ? 1 : 0));
    EXPECT_TRUE(prompts.AllAnswered());
  }
  // An empty name saves nothing.
  main.NameEdit.SetText("  ");
  prompts.ExpectMessage("姓名不能为空");
  Press("PostDBtn");
}

TEST_F(MainFormWindowTest, ThePrintMenuPopsUpAtItsButton) {
  Window();
  main.Click("PrintMenuButton");
  EXPECT_EQ(road.calls, std::vector<std::string>{"showmenu FHD"});
  EXPECT_TRUE(window->PrintMenu()->isVisible());
  window->PrintMenu()->hide();
}

TEST_F(MainFormWindowTest, TheSenderPage) {
  Add("mastpost", {{"postname", "Home"}, {"bz", "Y"}, {"cname", "店主"}});
  Add("mastpost", {{"postname", "仓库"}, {"bz", "N"}});
  Shown();
  EXPECT_EQ(program.DefPostName, "Home");
  EXPECT_EQ(main.PostNameBox.Text(), "Home");
  EXPECT_EQ(main.CNameEdit.Text(), "店主");
  EXPECT_EQ(main.DefPostLab.Caption(), "默认寄件人地址");

  // A label differing only in letter case is refused; a new one is added and selected.
  prompts.ExpectInput("home", "如：寄件人地址二").ExpectMessage("已经存在该寄件人标识,请重新输入");
  main.Click("AddBtn");
  prompts.ExpectInput(" 门店 ");
  main.Click("AddBtn");
  EXPECT_EQ(main.PostNameBox.Items(), (std::vector<std::string>{"Home", "仓库", "门店"}));
  EXPECT_EQ(main.PostNameBox.Text(), "门店");
  EXPECT_EQ(main.CNameEdit.Text(), "");
  EXPECT_EQ(Rows("mastpost", "postname='门店'", {"bz"}), std::vector<std::string>{"N"});

  main.CNameEdit.SetText("店员");
  prompts.ExpectMessage("寄件人信息保存成功");
  main.Click("SaveBtn");
  EXPECT_EQ(Rows("mastpost", "postname='门店'", {"cname"}), std::vector<std::string>{"店员"});

  // The default sender moves.
  prompts.ExpectMessage("是否将门店设置为默认寄件人?");
  prompts.ExpectMessage("门店已设置为默认寄件人");
  main.Click("SetBtn");
  EXPECT_EQ(Rows("mastpost", "", {"postname", "bz"}), (std::vector<std::string>{"Home|N", "仓库|N", "门店|Y"}));
  EXPECT_EQ(program.DefPostName, "门店");
  prompts.ExpectMessage("该信息为默认寄件人");
  main.Click("SetBtn");
  prompts.ExpectMessage("当前为默认寄件人信息,不能删除");
  main.Click("DelBtn");

  // A row another window deleted meanwhile: no success is claimed.
  main.PostNameBox.SetItemIndex(1);
  main.Click("PostNameBox");
  EXPECT_EQ(main.DefPostLab.Caption(), "");
  Table("mastpost", "postname='仓库'")->Delete();
  main.Click("SaveBtn");
  prompts.ExpectMessage("寄件人信息删除成功");
  main.Click("DelBtn");
  EXPECT_EQ(main.PostNameBox.Items(), (std::vector<std::string>{"Home", "门店"}));
}

TEST_F(MainFormWindowTest, TheNumericEditsDropOtherTypedCharacters) {
  struct Case {
    char32_t key;
    bool passes;
  } cases[] = {{'0', true}, {'9', true}, {'+', true}, {'-', true}, {'.', true}, {'\b', true},
               {'a', false}, {',', false}, {' ', false}, {U'一', false}, {0x03, false}, {0x16, false}, {0x18, false}};
  for (const Case& c : cases) EXPECT_EQ(JSEditKeyPasses(c.key), c.passes) << int(c.key);

  Shown();
  for (const char* edit : {"JSEdit", "WeightEdit", "TJEdit", "BJFEdit", "YFEdit", "YFJEAEdit", "YFJEBEdit"}) {
    SCOPED_TRACE(edit);
    Type(edit, "a-1.5kg");
    EXPECT_EQ(main.Control<TEditState>(edit).Text(), "-1.5");
    // Keys that type nothing still move the caret and delete.
    QTest::keyClick(Widget<QLineEdit>(edit), Qt::Key_Left);
    QTest::keyClick(Widget<QLineEdit>(edit), Qt::Key_Backspace);
    EXPECT_EQ(main.Control<TEditState>(edit).Text(), "-15");
  }
  // Other edits take every character.
  Type("NameEdit", "a-1");
  EXPECT_EQ(main.NameEdit.Text(), "a-1");
}

TEST_F(MainFormWindowTest, TheStatusBarShowsTheHintOfTheControlUnderTheMouse) {
  Shown();
  auto* hint = Widget<QLabel>("fcStatusBar1Hint");
  auto* waybill = Widget<QLineEdit>("KDDHEdit");
  auto* memo = Widget<QWidget>("CustMemo");
  EXPECT_EQ(memo->toolTip(), "订单买家留言");
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QCoreApplication::sendEvent(waybill, &enter);
  EXPECT_EQ(hint->text(), "快递单号或运单号");
  QCoreApplication::sendEvent(waybill, &leave);
  EXPECT_EQ(hint->text(), waybill->parentWidget()->toolTip());
  QCoreApplication::sendEvent(memo, &enter);
  EXPECT_EQ(hint->text(), "订单买家留言");
  // A control of another window leaves the panel alone.
  QLineEdit other;
  other.setToolTip("别的窗口");
  QCoreApplication::sendEvent(&other, &enter);
  EXPECT_EQ(hint->text(), "订单买家留言");
}

TEST_F(MainFormWindowTest, SettingsSaveFromThePage) {
  Shown();
  main.PNCB8.SetChecked(false);
  prompts.ExpectMessage("系统设置成功");
  Press("SetupBtn");
  EXPECT_FALSE(main.WeightEdit.Enabled());  // the print-content options applied again
  EXPECT_EQ(TIniFile(Path(kSettingsFile)).ReadString("PNCB", "WeightEdit", "-"), "0");

  // A value the file cannot hold (GBK has no emoji): the error, not the success, and nothing written.
  main.PNCB8.SetChecked(true);
  main.NJDWEdit.SetText("\xF0\x9F\x98\x80");
  prompts.ExpectMessage();  // the write's error
  Press("SetupBtn");
  EXPECT_FALSE(main.WeightEdit.Enabled());
  EXPECT_EQ(TIniFile(Path(kSettingsFile)).ReadString("PNCB", "WeightEdit", "-"), "0");
  EXPECT_NE(prompts.History().back().text, "系统设置成功");
}

TEST_F(MainFormWindowTest, TheOrderListAndTheCourierTableFromTheWindow) {
  const int32_t stored = StoreOrder({{"SName", "赵七"}}, {"帽子"});
  Window();
  // The order list picks an order: it is loaded into the form.
  dialogs.Expect("TSearForm", {[&](TFormState& list) { static_cast<TSearFormState&>(list).PickedBH = stored; }});
  main.Click("SearDBtn");
  EXPECT_EQ(program.CurBH, stored);
  EXPECT_EQ(main.NameEdit.Text(), "赵七");
  EXPECT_EQ(FormLines(), std::vector<std::string>{"1|帽子"});
  // Closed without a pick: the form stays.
  dialogs.Expect("TSearForm");
  main.Click("SearDBtn1");
  EXPECT_EQ(program.CurBH, stored);

  // The courier table: the list of couriers is taken again after it closes,
  // keeping the order's courier text.
  main.KDDCBox.SetText("自送");
  dialogs.Expect("Tbase_kdgsForm", {[&](TFormState&) { Add("kdgs", {{"KDGSName", "新快递"}}); }});
  main.Click("SetKDGSLab");
  EXPECT_NE(main.KDDCBox.IndexOf("新快递"), -1);
  EXPECT_EQ(main.KDDCBox.Text(), "自送");
}

TEST_F(MainFormWindowTest, TheHelpPageLoadsFromTheProgram) {
  TMainForm& form = Window();
  EXPECT_TRUE(form.GTimer().isActive());
  EXPECT_EQ(form.GTimer().interval(), 10000);
  EXPECT_TRUE(form.GTimer().isSingleShot());
  form.GTimerTimer();
  EXPECT_FALSE(form.GTimer().isActive());
  EXPECT_TRUE(Widget<QTextBrowser>("WebB1")->toPlainText().contains("保存"));
}

}  // namespace
}  // namespace quillo
