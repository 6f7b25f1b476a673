#pragma once
// TDataModule1: the one data module. Every window reaches the database
// through it: it owns the database component, the table datasets several
// windows share, the in-memory lines of the order shown in the main window
// (FHDataSet) and their data sources, and its methods are the operations the
// windows and the collection engine call. It works on the program-wide state,
// the main window's state and the window references it is given.
//
// Tables are opened for one operation at a time (OpenTable, read or write,
// close) on ExePath + "regulation.tdb", with the database password.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datamodule/CourierServices.h"
#include "core/datamodule/DuplicateOrders.h"
#include "core/text/LineDeletion.h"
#include "core/state/MainFormState.h"
#include "core/datamodule/OrderOutcome.h"
#include "core/text/PageTidy.h"
#include "core/state/ProgramState.h"
#include "core/text/RangeCode.h"
#include "core/text/RegexFunctions.h"
#include "core/text/WaybillNumbers.h"
#include "core/state/WindowRefs.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/data/DataSource.h"

namespace quillo {

class ICollectionEngine;
class TPrintRoad;
class TWebBrowser;

inline constexpr const char* kRegulationFile = "regulation.tdb";
inline constexpr const char* kSettingsFile = "QuilloSet.ini";

class TDataModule1 {
 public:
  // Runs DataModuleCreate and binds the main window's line grid to DSFH. One
  // module exists at a time (its database component's name is unique).
  TDataModule1(TProgramState& program, TMainFormState& mainForm, TWindowRefs& windows);
  ~TDataModule1();
  TDataModule1(const TDataModule1&) = delete;
  TDataModule1& operator=(const TDataModule1&) = delete;

  TProgramState& Program() const { return program_; }
  TMainFormState& MainForm() const { return mainForm_; }
  TWindowRefs& Windows() const { return windows_; }
  // ExePath + "regulation.tdb": the database every table is opened on.
  std::string DatabasePath() const { return program_.ExePath + kRegulationFile; }

  // ---- components ----
  TKelpDatabase KelpDatabase;  // "QuilloDB" in "Default": table test, compaction, import
  TKelpTable MD;               // Regm
  TKelpTable DD;               // Regd
  TKelpTable ReportQ;          // report
  TKelpTable SNQ;              // machine
  TKelpTable TempQ;            // any table, briefly
  TKelpTable MastPostQ;        // mastpost
  TKelpTable FHMQ;             // fhm
  TKelpTable LocateFHMQ;       // fhm
  TKelpTable FHDQ;             // fhd
  TKelpTable KDGSQ;            // kdgs
  TKelpTable SPJCQ;            // sptable
  TKelpTable USERQ;            // logintable
  TKelpTable UserListQ;        // UserList
  TKelpTable TempPrintQ;       // fhm
  TKelpTable EmptyQ;           // regm
  // The lines of the order shown in the main window: ID (the fhd row, empty
  // until stored), XH, HWName, SL, DJ, YHJE, JE, SPATT, SPACKAGE, SPBM, SPMemo.
  TMemoryDataSet FHDataSet;
  TDataSource DSFH, DSKDGS, DSSPJC, DSUSER, DSUserList;
  // Item snapshot numbers of the page being collected (label "快照编号;");
  // the collection engine clears it when a collection ends.
  std::vector<std::string> SnapshotIds;

  void DataModuleCreate();
  void DataModuleDestroy();

  // ---- table access ----
  // Closes table and reopens it on tableName of databaseName with the
  // password, index, filter text and filter switch. Every error is
  // swallowed and leaves the table closed; returns whether it is open.
  bool OpenTable(TKelpTable& table, const std::string& databaseName, const std::string& tableName,
                 const std::string& filter, const std::string& indexName, bool filtered);
  // Whether "regulation.tdb" holds a table of that name (without case).
  bool IsTableExists(const std::string& tableName);
  // The marketplace accounts: mode 0 "ID： username --loginweb", mode 1
  // "全部" and then the user names; any other mode none.
  void GetUserList(std::vector<std::string>& items, int mode);
  // The field of the first row of table (filtered when filter is not
  // empty), or the default when there is none. dbPath is not used.
  std::string ResultDBFieldStr(std::string_view dbPath, const std::string& table, const std::string& filter,
                               const std::string& index, const std::string& field, const std::string& defaultValue);
  bool ResultDBFieldBool(std::string_view dbPath, const std::string& table, const std::string& filter,
                         const std::string& index, const std::string& field, bool defaultValue);
  // Merges source's current row into target's (which the caller puts in edit
  // state and posts) field by field, each name of fieldList ended by ";",
  // by the field's class: texts copied, numbers added, dates copied,
  // remarks and order ids joined, goods texts joined line by line.
  void CopyRec(TDataSet& source, TDataSet& target, std::string_view fieldList);
  // Copies values pairwise along two ";"-ended name lists, as far as both reach.
  void GetOtherValue1(TDataSet& source, TDataSet& target, std::string_view sourceFields,
                      std::string_view targetFields);
  // The same with text values; one leading "'" of a source text is dropped.
  void GetOtherValue2(TDataSet& source, TDataSet& target, std::string_view sourceFields,
                      std::string_view targetFields);
  // items := firstItem (when not empty), then field of every row in index order.
  void GetBDFieldList(const std::string& table, const std::string& index, const std::string& field,
                      const std::string& filter, const std::string& firstItem, std::vector<std::string>& items);
  // As GetBDFieldList; markedValue := field of the last row whose markField is markValue.
  void GetBDFieldListA(const std::string& table, const std::string& index, const std::string& field,
                       const std::string& filter, const std::string& firstItem, const std::string& markField,
                       const std::string& markValue, std::vector<std::string>& items, std::string& markedValue);

  // ---- dataset events (wired at creation) ----
  void FHDataSetBeforePost(TDataSet& dataSet);
  void FHDataSetAfterPost(TDataSet& dataSet);  // also after every delete
  void FHDataSetBeforeDelete(TDataSet& dataSet);
  void KDGSQNewRecord(TDataSet& dataSet);
  void KDGSQBeforePost(TDataSet& dataSet);
  void KDGSQBeforeDelete(TDataSet& dataSet);
  void SPJCQBeforePost(TDataSet& dataSet);
  void USERQBeforePost(TDataSet& dataSet);
  void USERQBeforeDelete(TDataSet& dataSet);
  void UserListQAfterScroll(TDataSet& dataSet);
  void KelpDatabaseOperationProgress(TKelpDatabase& sender, int percent);
  // Detaches (false) or attaches again (true) FHDataSet's events, for code
  // that refills or stores the lines itself.
  void SetFHDataSetEvents(bool attached);

  // ---- the shown order between the form and fhm/fhd; sender addresses ----
  // "SHOW" loads order CurBH into the form and its lines; "APPE" saves the
  // form (a duplicate order id or the buyer's unprinted order is updated,
  // merged or replaced, or the seller is asked unless quiet); "MODI"
  // rewrites order CurBH; "DEL" deletes it. Another mode raises
  // std::invalid_argument.
  // Raises when a table cannot be reached or a numeric edit of a whole
  // write holds no number; nothing is changed then. A CZFHInfo called while
  // another one runs (the duplicate prompt lets events run) does nothing and
  // answers Busy.
  TOrderOutcome CZFHInfo(std::string_view mode, bool quiet = false);
  // True while CZFHInfo or a collection runs: their windows let events run,
  // and a request that would change the form must wait until it is false.
  bool OrderBusy() const { return busyMarks_ > 0; }
  // Holds the busy mark for a scope; marks nest (a collection holds one
  // around the order saves it makes).
  class TOrderBusyMark {
   public:
    explicit TOrderBusyMark(TDataModule1& dm) : dm_(dm) { ++dm_.busyMarks_; }
    ~TOrderBusyMark() { --dm_.busyMarks_; }
    TOrderBusyMark(const TOrderBusyMark&) = delete;
    TOrderBusyMark& operator=(const TOrderBusyMark&) = delete;

   private:
    TDataModule1& dm_;
  };
  // True while a batch run of the browser windows walks its pages (batch
  // collection, titles, download). Between its orders the run waits for pages
  // and lets events run; a request that fills the order form then would be
  // saved under the run's order, so requests wait for the run's end. Unlike
  // the busy mark it does not refuse the collections the run makes itself.
  bool BatchRunning() const { return batchRuns_ > 0; }
  class TBatchRunMark {
   public:
    explicit TBatchRunMark(TDataModule1& dm) : dm_(dm) { ++dm_.batchRuns_; }
    ~TBatchRunMark() { --dm_.batchRuns_; }
    TBatchRunMark(const TBatchRunMark&) = delete;
    TBatchRunMark& operator=(const TBatchRunMark&) = delete;

   private:
    TDataModule1& dm_;
  };
  // "SHOW", "POST" or "DEL" on the mastpost row named postName; false (and
  // nothing written or deleted) when there is no such row. SHOW of a missing
  // row empties the sender controls.
  bool CZPostInfo(const std::string& postName, std::string_view mode);
  // A new mastpost row named postName, not the default sender.
  void AddPostInfo(const std::string& postName);
  // Makes the mastpost row named postName the default sender ("Y") and every
  // other row not ("N").
  void SetDefaultPost(const std::string& postName);
  // Empties DefPostLab and the sender controls.
  void ClearPostInfo();

  // ---- the printing road (core/datamodule/PrintRoad.h; integration installs it) ----
  void SetPrintRoad(TPrintRoad* road) { printRoad_ = road; }
  // Null until installed.
  TPrintRoad* PrintRoad() const { return printRoad_; }

  // ---- after-print marking (DataMPrintMarks.cpp) ----
  // The order a main-window job ("D", "DF") marks, recorded by the printing
  // road when it prepares the job: a request handled while the preview is
  // open may show another order, and that one must not be marked.
  int32_t PrintJobBH = 0;
  // After every printed page of the single report RMReport1 (the page number is not used).
  void RMReport1EndPrintPage(int pageNo);
  // After every printed page of the composite RMComp: pageNo counts the
  // document's pages from 0, reportCount is the size of RMComp's list and
  // copy the copy being printed (from 1): a batch is marked once, on its
  // first copy.
  void RMCompEndPrintPage(int& pageNo, int reportCount, int copy = 1);
  // Before a numbered batch ("P" with the number window confirmed) prints:
  // the print rows (TempPrintQ, from its current filter) that the marking
  // above would leave without a number because the courier's number range
  // ends before them, in print order. Those pages must not print. Empty when
  // the range lasts or no numbers are given. TempPrintQ's position moves;
  // the order list's current row does not.
  std::vector<int32_t> BatchRowsPastNumberRange();

  // ---- courier services (core/datamodule/CourierServices.h; integration installs them) ----
  void SetCourierServices(ICourierServices* services) { courierServices_ = services; }
  ICourierServices* CourierServices() const { return courierServices_; }
  // The installed services' operations, by their names. Each raises
  // std::logic_error when none are installed, so a missing wiring shows.
  void STO_vip0009(int count, std::string& numbers);
  void STO_vip0007(TDataSet& row, std::string& result);
  void STO_vip0001(std::string_view dateFrom, std::string_view dateTo, std::string& data);
  void STO_vip0008(std::string_view address, std::string& data);
  bool STO_vip0010(std::string_view billNo);
  void YTO_MddCode(std::string_view address, std::string& code);
  void YTO_RequestOrder(TDataSet& row, std::string& result);
  bool YTO_UpdateInfo(TDataSet& row);
  void ZTO_GetCount(std::string& count);
  void ZTO_GetBigPen(TDataSet& row, std::string& mark);
  void ZTO_UpOrder(TDataSet& row, std::string& result);
  void ZTO_GetMdd(std::string_view address, std::string& mark);
  // One line appended to the log file name in the program's "Log" folder
  // (core/text/LogFiles.h); raises EInOutError when it cannot be written.
  void WirteLogRec(std::string_view name, std::string_view text) const;
  static std::string GetFGStr(std::string_view text, std::string_view separator);
  static std::string GetMDDStr(std::string_view text);

  // ---- regular-expression text functions ----
  static bool MatBool(std::string_view subject, std::string_view pattern, TRegExOptions options) {
    return quillo::MatBool(subject, pattern, options);
  }
  static std::string MatStr(std::string_view subject, std::string_view pattern, TRegExOptions options) {
    return quillo::MatStr(subject, pattern, options);
  }
  static void MatList(std::string_view subject, std::string_view pattern, TRegExOptions options, int start,
                      int step, const TRegStrings& source, TRegStrings& result) {
    quillo::MatList(subject, pattern, options, start, step, source, result);
  }
  static std::string RepStr(std::string_view subject, std::string_view replacement, std::string_view pattern,
                            TRegExOptions options) {
    return quillo::RepStr(subject, replacement, pattern, options);
  }
  static void RepList(std::string_view subject, std::string_view replacement, std::string_view pattern,
                      TRegExOptions options, int start, int step, const TRegStrings& source, TRegStrings& result) {
    quillo::RepList(subject, replacement, pattern, options, start, step, source, result);
  }
  static void SplStr(std::string_view subject, std::string_view sepPattern, TRegExOptions options, int count,
                     TRegStrings& list) {
    quillo::SplStr(subject, sepPattern, options, count, list);
  }
  static void SplList(std::string_view subject, std::string_view sepPattern, TRegExOptions options, int count,
                      int start, int step, const TRegStrings& source, TRegStrings& result) {
    quillo::SplList(subject, sepPattern, options, count, start, step, source, result);
  }
  static void IFMatList(std::string_view condPattern, std::string_view pattern, TRegExOptions options, int start,
                        int step, const TRegStrings& source, TRegStrings& result) {
    quillo::IFMatList(condPattern, pattern, options, start, step, source, result);
  }
  static TRegExOptions GetRegOption(std::string_view optionText) { return quillo::GetRegOption(optionText); }
  static std::string GetNextYDHStart(std::string_view prefix, std::string_view number, std::string_view suffix,
                                     std::string_view courier) {
    return quillo::GetNextYDHStart(prefix, number, suffix, courier);
  }
  static std::string GetHBValue(std::string_view rangeCode, const std::vector<std::string>& list) {
    return quillo::GetHBValue(rangeCode, list);
  }

  // ---- page tidying and the line functions of the collection rules ----
  static std::string ZLHTMLStr(std::string_view text, bool removeTabs) { return quillo::ZLHTMLStr(text, removeTabs); }
  static std::string GetDelLine(const std::vector<std::string>& list, std::string_view pattern) {
    return quillo::GetDelLine(list, pattern);
  }
  static void DelListLine(std::vector<std::string>& list, std::string_view numbers) {
    quillo::DelListLine(list, numbers);
  }
  static void DelListLineFW(std::vector<std::string>& list, std::string_view rangeCode) {
    quillo::DelListLineFW(list, rangeCode);
  }

  // ---- collection engine (core/datamodule/ICollectionEngine.h; integration installs it) ----
  void SetCollectionEngine(ICollectionEngine* engine) { collectionEngine_ = engine; }
  ICollectionEngine* CollectionEngine() const { return collectionEngine_; }
  // The installed engine's; without one nothing is collected: GetHtml
  // returns true, GetMBH an empty text, GetALLSPName does nothing.
  bool GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras);
  std::string GetMBH(const std::string& text);
  void GetALLSPName();
  // Without an engine GetHtmlToDB leaves the record as it was.
  void GetHtmlToDB(TDataSet& table, const std::string& text);
  void HoldRuleTables();
  void ReleaseRuleTables();

  // ---- order form filling from labelled values ----
  // Empties the order form for a new order; CurBH and FHDataSet are the caller's.
  void InitMainForm();
  // One labelled value ("姓名;", "地址;", ...) into the form.
  void SetValueMainForm(std::string_view label, std::string_view value);
  // One labelled list of item values into the detail lines and the goods
  // text; the items are replaced by their decoded text.
  void SetValueListMainForm(std::string_view label, std::vector<std::string>& values);
  // Labels (each ended by ";", optionally "range code@label;") and values in step.
  void SetValueAllMainForm(std::string_view labels, const std::vector<std::string>& values);
  // One flat list holding the columns of all labels row by row.
  void SetValueALLListMainForm(std::string_view labels, const std::vector<std::string>& values);
  // A copied receiver block: name, phones, postcode, address and destination.
  void SetTmallXX(std::string_view text);
  // number(old) + number(add), or − when sign is "-", as text.
  std::string YHJEZhStr(std::string_view oldValue, std::string_view add, std::string_view sign) const;
  std::string GetAValue(std::string_view value, bool show) const { return show ? std::string(value) : std::string(); }
  // Index of the first item containing text; -1 when none.
  int FindValueInList(std::string_view text, const std::vector<std::string>& list) const;
  // Product lookups in SPJCQ, which the caller has opened on sptable: the
  // short name (or the trimmed title) and the product code (or empty).
  std::string GetSPJC(std::string_view name, bool useShort);
  std::string GetSPBM(std::string_view name);
  // The code of item index: the merchant code the collection browser read
  // for the item's snapshot (taken out of its lists when consume), else GetSPBM.
  std::string GetSPBMFromList(const std::vector<std::string>& titles, int index, bool consume);

  // ---- SMS notices (DataMSMS.cpp) ----
  // The notice of template: tidied (lines trimmed and joined, tabs removed),
  // then each placeholder filled from row (an order-head row) or, without
  // one, from the main window; values go in literally.
  void GetSMSNR(TDataSet* row, std::string_view tmpl, std::string& text);
  // Sends content to mobiles ("," between numbers) with the main window's
  // account; msg := the gateway's description (":" + fail list on code "9"),
  // empty when the gateway did not answer.
  void SendSMSInfo(std::string_view mobiles, std::string_view content, std::string& msg);
  // The account's balance message.
  void QuerySMSInfo(std::string& msg);
  // newAndRepeat: the new password, "#", the new password again. On success
  // SMSPWDEdit and [SMS] UPWD (scrambled, the file owner-only) take it.
  void ChgSMS(std::string_view newAndRepeat, std::string& msg);
  // "共计：W个字符(其中汉字D个,英文S个)" of the text.
  static std::string SMSCharCount(std::string_view text);

  // ---- web page helpers (DataMWebPages.cpp) ----
  // Returns once more than ms milliseconds have passed (across the tick
  // counter's wrap), processing messages all the while.
  static void QmvWaitTime(uint32_t ms);
  // strings := firstItem (when not empty), then every piece of text ended by
  // separator, in order; text after the last separator is dropped.
  static void LoadAList(std::vector<std::string>& strings, std::string_view text, char separator,
                        std::string_view firstItem);
  // The whole file LogPath + name := text (core/text/LogFiles.h).
  void WriteLogFile(std::string_view name, std::string_view text) const;
  // The page source of browser: the body's outer HTML (else the inner HTML
  // of "page"), waited for until it matches waitPattern and until the
  // element loadingId no longer shows its loading placeholder; empty when
  // there is no document, no read succeeds, or the placeholder stays (the
  // dump "W_" + id is left then).
  std::string GetWebSource(TWebBrowser& browser, std::string_view waitPattern, std::string_view loadingId) const;
  // 1 on a captcha page, 2 on the marketplace's busy page, else 0.
  static int isneedyzm(std::string_view text);
  // The logged-in seller's nick in the navigation text, or empty.
  static std::string getwebuser_tb(std::string_view text);

 private:
  // ---- form filling helpers ----
  std::string SumListNumbers(const std::vector<std::string>& list) const;
  // Items into the detail lines XH = 1, 2, ...: kind "S" text, "F" float, "I"
  // integer; sign "-" negates; add "Y" adds to the value instead of replacing it.
  void PutListIntoDetailLines(const std::vector<std::string>& list, std::string_view fieldName,
                              std::string_view kind, std::string_view sign, std::string_view add);
  // Removes every match of the goods filter (XQFilteEdit) when one is set.
  std::string FilterGoodsText(std::string_view text) const;
  void AppendToFirstGoodsLine(const std::string& part);
  void PrependToFirstGoodsLine(const std::string& part);
  // Part of item j's goods line: added as a line when the goods text had no
  // lines, else put before (inFront) or after line j.
  void CombineGoodsLine(int j, bool noLines, const std::string& part, bool inFront);
  void GoodsAttributes(const std::vector<std::string>& values);

  // ---- order save and load (DataMOrders.cpp, DataMOrderAppend.cpp) ----
  TOrderOutcome ShowOrder();
  // The form's lines := the stored lines of CurBH (without line events).
  void ShowStoredLines();
  // The form's lines into fhd for CurBH (a new order's stray rows dropped
  // first), numbered on from its stored lines; each line takes its row's ID.
  void StoreFormLines(bool newOrder);
  TOrderOutcome ModifyOrder();
  TOrderOutcome DeleteOrder();
  TOrderOutcome AppendOrder(bool quiet);
  // The first order in BH order that shares an id with windowIds.
  std::optional<TStoredOrder> FindStoredOrder(const std::string& windowIds);
  std::optional<TStoredOrder> ReadStoredOrder(int32_t bh);
  // BH of the first unprinted, unshipped order of the form's buyer; 0 when none.
  int32_t FindBuyerOrder();
  // The duplicate prompt's answer, 1-4.
  int AskDuplicateOrder();
  void StoreNewOrder(bool markShipped);
  // False when the order is gone.
  bool UpdateStoredOrder(int32_t bh, bool merge, bool markShipped);
  void DeleteStoredOrder(int32_t bh);

  // ---- after-print marking helpers ----
  // Sets the courier and, when the number window was confirmed, the next
  // waybill number on row (in edit state). The following number is worked
  // out first: when the sequence fails, neither the row nor KDDHStart change.
  // The last number of a used-up range is the exception: the row takes it,
  // KDDHStart is emptied (no number may be given twice) and the range's
  // message is returned for the handler to raise once the row is posted.
  std::string MarkWaybill(TDataSet& row, bool assignNumber);
  void WriteLastNumber();

  // ---- line write-through ----
  // Whether fhm holds the order bh.
  bool OrderHeadExists(int32_t bh);
  void WriteLineThrough(TDataSet& line);
  void WireEvents();

  TProgramState& program_;
  TMainFormState& mainForm_;
  TWindowRefs& windows_;
  ICollectionEngine* collectionEngine_ = nullptr;
  bool orderRunning_ = false;  // CZFHInfo runs
  int busyMarks_ = 0;
  int batchRuns_ = 0;

  ICourierServices& Couriers() const;
  ICourierServices* courierServices_ = nullptr;
  TPrintRoad* printRoad_ = nullptr;
};

}  // namespace quillo
