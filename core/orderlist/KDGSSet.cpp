// The courier-rule window: set-up, options, rule checks and the
// application of the rules to the order list's query.
#include "core/orderlist/KDGSSet.h"

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/state/ProgramNavigator.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/DialogPort.h"
#include "platform/files/IniFiles.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

// The blank first item of the default courier: the stored default selects it.
constexpr const char* kNoDefaultCourier = " ";

// Upper-cases byte by byte, so UTF-8 text passes unchanged and "skdd" also counts; any occurrence
// counts, even inside a quoted value or a longer field name, and such a hit only sends PPBtnClick
// down the per-step path.
bool ReadsCourier(const std::string& filter) {
  std::string upper = filter;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("SKDD") != std::string::npos;
}

}  // namespace

// Built once on first call; index 0 is the empty string, so a province cell can be cleared from
// the pick list.
const std::vector<std::string>& CourierRuleProvinces() {
  static const std::vector<std::string> provinces{
      "",         "北京",     "天津",     "河北省",   "山西省",         "内蒙古自治区",   "辽宁省",
      "吉林省",   "黑龙江省", "上海",     "江苏省",   "浙江省",         "安徽省",         "福建省",
      "江西省",   "山东省",   "河南省",   "湖北省",   "湖南省",         "广东省",         "广西壮族自治区",
      "海南省",   "重庆",     "四川省",   "贵州省",   "云南省",         "西藏自治区",     "陕西省",
      "甘肃省",   "青海省",   "宁夏回族自治区", "新疆维吾尔自治区", "台湾省", "香港特别行政区", "澳门特别行政区",
      "海外"};
  return provinces;
}

// The data source is bound to GZQ and GZQ's BeforePost is set before FormCreate opens the rule
// table, so the grid and every post made through the navigator (insert, delete and post only) go
// through the rule checks.
TKDGSSetFormState::TKDGSSetFormState(TDataModule1& dm, TSearFormState& list)
    : TFormState("TKDGSSetForm"), dm_(dm), list_(list) {
  SetCaption(kKDGSSetCaption);
  HeaderLabel.SetCaption("批量设置快递公司--根据收货人地址进行匹配");
  HintLabel.SetCaption("提示：已打印或已发货的订单不参与快递公司匹配。");
  CB1.SetCaption("运送方式为EMS时直接设置为EMS，否则参与规则匹配");
  CB2.SetCaption("已有快递公司的订单不参与规则匹配");
  KDGSLabel.SetCaption("规则外的订单设置为：");
  PPBtn.SetCaption("开始匹配");
  CloseBtn.SetCaption("退出");
  SetOnClick("PPBtn", [this] { PPBtnClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  GZQ.SetReadOnly(false);
  SetQ.SetReadOnly(false);
  GZQ.BeforePost = [this](TDataSet& rules) { GZQBeforePost(rules); };
  DSGZ.SetDataSet(&GZQ);
  SetUpProgramNavigator(DBNavPlus1, &DSGZ, {nbInsert, nbDelete, nbPost});
  FormCreate();
}

// Clears the data module's reference only while it still points at this window, so a reference set
// by another window stays.
TKDGSSetFormState::~TKDGSSetFormState() {
  if (dm_.Windows().KDGSSetForm == this) dm_.Windows().KDGSSetForm = nullptr;
}

// The default-courier box starts with the blank item, so the stored default " " selects it; the
// grid's courier pick list has no blank, since GZQBeforePost refuses a rule without a courier.
void TKDGSSetFormState::FormCreate() {
  std::vector<std::string> couriers;
  dm_.GetBDFieldList("kdgs", "ID", "KDGSName", "", "", couriers);
  std::vector<std::string> box{kNoDefaultCourier};
  box.insert(box.end(), couriers.begin(), couriers.end());
  KDGSBox.SetItems(std::move(box));
  DBGridEh2.EditLayout([&](TGridLayout& layout) {
    TGridColumn& province = layout.AddColumn("SHEN", "省", 110);
    province.Footer.ValueType = TFooterValueType::Count;
    province.PickList = CourierRuleProvinces();
    province.DropDownRows = 12;
    province.DropDownOnEntry = true;
    layout.AddColumn("SHI", "市", 100);
    layout.AddColumn("QU", "区", 100);
    layout.AddColumn("JD", "街道/镇", 140);
    TGridColumn& courier = layout.AddColumn("KDGS", "快递公司", 110);
    courier.PickList = couriers;
    courier.DropDownRows = 12;
    courier.DropDownOnEntry = true;
    layout.FrozenCols = 2;
    layout.FitToWidth = true;
    layout.RowHeight = 18;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
  });
  DBGridEh2.SetDataSource(&DSGZ);
  DBGridEh2.SetLiveFooters(true);
  // The window reference is set only after the rule table is opened.
  dm_.OpenTable(GZQ, dm_.Program().ExePath + kCourierRuleFile, "GZTable", "", "ALLIndex", false);
  dm_.Windows().KDGSSetForm = this;
}

// A missing section gives EMS on, skip orders that have a courier, and the blank item, which
// PPBtnClick trims to an empty default, meaning no default step.
void TKDGSSetFormState::FormShow() {
  const TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  CB1.SetChecked(ini.ReadBool(kCourierRuleSection, "SETEMS", true));
  CB2.SetChecked(ini.ReadBool(kCourierRuleSection, "HaveKDDNoSET", true));
  KDGSBox.SetText(ini.ReadString(kCourierRuleSection, "DEFKDD", kNoDefaultCourier));
}

void TKDGSSetFormState::FormClose() {
  // The rule table is closed on leaving, even if writing the settings throws.
  ScopeExit closeRules([this] { GZQ.Close(); });
  TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  ini.WriteBool(kCourierRuleSection, "SETEMS", CB1.Checked());
  ini.WriteBool(kCourierRuleSection, "HaveKDDNoSET", CB2.Checked());
  // Written untrimmed, so the blank item " " is read back and selected again by FormShow.
  ini.WriteString(kCourierRuleSection, "DEFKDD", KDGSBox.Text());
}

void TKDGSSetFormState::GZQBeforePost(TDataSet& rules) {
  // Abort after the message stops the post, so a rule is only stored with a courier and at least
  // one of province, city, district or street.
  if (TrimBlanks(rules.FieldByName("KDGS").AsString()).empty()) {
    ShowMsg("快递公司不能为空");
    Abort();
  }
  bool anyPart = false;
  for (const char* field : {"SHEN", "SHI", "QU", "JD"})
    anyPart = anyPart || !TrimBlanks(rules.FieldByName(field).AsString()).empty();
  if (!anyPart) {
    ShowMsg("请填入省市区街道等规则");
    Abort();
  }
}

void TKDGSSetFormState::CloseBtnClick() {
  // While rules are applied the close is ignored.
  if (CanClose()) SetModalResult(mrCancel);
}

// The grid, navigator and buttons are off during a run, so rules cannot be edited or the run
// started again while Tick lets messages through.
void TKDGSSetFormState::SetBusy(bool busy) {
  applying_ = busy;
  for (TControlState* control : std::initializer_list<TControlState*>{&PPBtn, &CloseBtn, &DBNavPlus1, &DBGridEh2})
    control->SetEnabled(!busy);
}

void TKDGSSetFormState::Tick() {
  // One bar step per call; messages are only pumped when the view has set ProcessMessages.
  PBAR1.StepBy(1);
  if (ProcessMessages) ProcessMessages();
}

std::vector<TCourierRule> TKDGSSetFormState::ReadRules() {
  std::vector<TCourierRule> rules;
  // No open rule table gives no rules: only the EMS and default steps then run.
  if (!GZQ.Active()) return rules;
  // A row still being edited in the grid is posted first, so it is part of the run and passes
  // GZQBeforePost.
  if (GZQ.State() == dsEdit || GZQ.State() == dsInsert) GZQ.Post();
  TField& shen = GZQ.FieldByName("SHEN");
  TField& shi = GZQ.FieldByName("SHI");
  TField& qu = GZQ.FieldByName("QU");
  TField& jd = GZQ.FieldByName("JD");
  TField& kdgs = GZQ.FieldByName("KDGS");
  const std::vector<TField*> fields{&shen, &shi, &qu, &jd, &kdgs};
  // Reads records 1 to RecordCount in the table's ALLIndex order, fetching only the five listed
  // fields; ApplyCourierRules walks that list from last to first.
  GZQ.PeekRecords(1, GZQ.RecordCount(), [&](int) {
    rules.push_back({shen.AsString(), shi.AsString(), qu.AsString(), jd.AsString(), kdgs.AsString()});
  }, &fields);
  return rules;
}

void TKDGSSetFormState::PPBtnClick() {
  // Guards against a second run started while ProcessMessages lets clicks through.
  if (applying_) return;
  const std::vector<TCourierRule> rules = ReadRules();
  TCourierRuleOptions options;
  options.SetEMS = CB1.Checked();
  options.OnlyWithoutCourier = CB2.Checked();
  options.DefaultCourier = std::string(TrimBlanks(KDGSBox.Text()));
  // Uses the order list's own case option, so in-memory comparisons agree with what the list's
  // filter would select.
  options.CaseInsensitive = (list_.FHMQ.FilterOptions() & foCaseInsensitive) != 0;
  const std::string& listFilter = list_.FHMQ.Filter();
  const std::string base = CourierRuleBaseFilter(listFilter, options.OnlyWithoutCourier);
  SetBusy(true);
  // Re-enables the controls when the function leaves, also on an exception.
  ScopeExit idle([this] { SetBusy(false); });
  // A list filter that reads the courier selects other orders as steps
  // change couriers: then each step is its own filter pass.
  if (ReadsCourier(listFilter))
    ApplyStepByStep(base, rules, options);
  else
    ApplyInMemory(base, rules, options);
  ShowMsg("匹配成功");
}

void TKDGSSetFormState::ApplyInMemory(const std::string& base, const std::vector<TCourierRule>& rules,
                                      const TCourierRuleOptions& options) {
  // Reads the base set once, ordered by BH and with the list's filter options, and closes it when
  // done.
  PBAR1.SetPosition(0);
  TableCloser<TKelpTable> close(SetQ);
  SetQ.SetFilterOptions(list_.FHMQ.FilterOptions());
  if (!dm_.OpenTable(SetQ, dm_.DatabasePath(), "fhm", base, "BH", true)) return;
  std::vector<TRuleOrder> orders;
  {
    TField& bh = SetQ.FieldByName("BH");
    TField& address = SetQ.FieldByName("SAddress");
    TField& sendType = SetQ.FieldByName("SSendType");
    TField& courier = SetQ.FieldByName("SKDD");
    const std::vector<TField*> fields{&bh, &address, &sendType, &courier};
    SetQ.PeekRecords(1, SetQ.RecordCount(), [&](int) {
      orders.push_back({bh.AsInteger(), address.AsString(), sendType.AsString(), courier.AsString()});
    }, &fields);
  }
  // For example 1,000 orders, 3 rules, EMS on and a default courier give 5 steps; 40 changed
  // orders then raise the maximum to 45.
  PBAR1.SetMax(CourierRuleStepCount(rules, options));
  const std::vector<std::string> couriers = ApplyCourierRules(orders, rules, options, [this] { Tick(); });
  std::vector<size_t> changed;
  for (size_t i = 0; i < orders.size(); ++i)
    if (couriers[i] != orders[i].SKDD) changed.push_back(i);
  PBAR1.SetMax(PBAR1.Max() + static_cast<int>(changed.size()));
  TKelpWriteBatch oneAction(SetQ);
  for (size_t i : changed) {
    // An order no longer found by BH is skipped but still ticks, so the bar reaches its maximum.
    if (SetQ.Locate("BH", Variant(orders[i].BH), 0)) {
      SetQ.Edit();
      SetQ.FieldByName("SKDD").SetAsString(couriers[i]);
      SetQ.Post();
    }
    Tick();
  }
}

void TKDGSSetFormState::ApplyStepByStep(const std::string& base, const std::vector<TCourierRule>& rules,
                                        const TCourierRuleOptions& options) {
  // Same order as in memory: EMS, rules from last to first, then the default; each step reopens
  // its own filter, so the writes of earlier steps decide what later steps select.
  if (options.SetEMS) SetKDD(CourierRuleEMSFilter(base), "EMS");
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
    SetKDD(CourierRuleFilter(base, *rule), std::string(TrimBlanks(rule->KDGS)));
  if (!options.DefaultCourier.empty()) SetKDD(base, options.DefaultCourier);
}

void TKDGSSetFormState::SetKDD(const std::string& filter, const std::string& courier) {
  // The bar restarts for each step, its maximum the number of orders that step selects.
  PBAR1.SetPosition(0);
  TableCloser<TKelpTable> close(SetQ);
  SetQ.SetFilterOptions(list_.FHMQ.FilterOptions());
  if (!dm_.OpenTable(SetQ, dm_.DatabasePath(), "fhm", filter, "BH", true)) return;
  PBAR1.SetMax(SetQ.RecordCount());
  // Each write may take the order out of the filter: collect the keys first.
  std::vector<int32_t> keys;
  TField& bh = SetQ.FieldByName("BH");
  const std::vector<TField*> fields{&bh};
  // Writing SKDD may drop a record from the filter and move the cursor, so all BH keys are read
  // before the first write.
  SetQ.PeekRecords(1, SetQ.RecordCount(), [&](int) { keys.push_back(bh.AsInteger()); }, &fields);
  TKelpWriteBatch oneAction(SetQ);
  for (int32_t key : keys) {
    // Every order found is written, even one that already has this courier.
    if (SetQ.Locate("BH", Variant(key), 0)) {
      SetQ.Edit();
      SetQ.FieldByName("SKDD").SetAsString(courier);
      SetQ.Post();
    }
    Tick();
  }
}

void ShowKDGSSetForm(TDataModule1& dm, TSearFormState& list) {
  // The form lives only for the modal run; its destructor then clears the data module's window
  // reference.
  TKDGSSetFormState form(dm, list);
  ShowModal(form);
}

}  // namespace quillo
