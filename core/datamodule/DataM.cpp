// The data module's components: names, settings, event wiring, creation.
#include "core/datamodule/DataM.h"

namespace quillo {

// Names and sets up every component, wires the events, creates the line table, and only then binds
// the grid and navigator to DSFH.
TDataModule1::TDataModule1(TProgramState& program, TMainFormState& mainForm, TWindowRefs& windows)
    : program_(program), mainForm_(mainForm), windows_(windows) {
  KelpDatabase.SetName("KelpDatabase");
  KelpDatabase.SetDatabaseName("QuilloDB");
  KelpDatabase.SetSessionName("Default");

  // One row per table: its component name, whether its filter is on, and whether filtering ignores
  // case.
  struct TableSetting {
    TKelpTable& table;
    const char* name;
    bool filtered;
    bool caseInsensitive;
  };
  const TableSetting tables[] = {
      {MD, "MD", true, true},           {DD, "DD", true, false},
      {ReportQ, "ReportQ", true, false}, {SNQ, "SNQ", true, false},
      {TempQ, "TempQ", true, true},      {MastPostQ, "MastPostQ", true, false},
      {FHMQ, "FHMQ", false, true},       {LocateFHMQ, "LocateFHMQ", false, true},
      {FHDQ, "FHDQ", false, false},      {KDGSQ, "KDGSQ", false, true},
      {SPJCQ, "SPJCQ", false, true},     {USERQ, "USERQ", false, false},
      {UserListQ, "UserListQ", false, false}, {TempPrintQ, "TempPrintQ", true, true},
      {EmptyQ, "EmptyQ", false, true},
  };
  // FHMQ, for example, takes the name "FHMQ", filtering off and case-insensitive filter options.
  for (const TableSetting& s : tables) {
    s.table.SetName(s.name);
    s.table.SetFiltered(s.filtered);
    // A false caseInsensitive sets an empty option set, which replaces any options the table
    // already had.
    s.table.SetFilterOptions(s.caseInsensitive ? TFilterOptions(foCaseInsensitive) : TFilterOptions(0));
  }
  // Typed and collected values go into these tables' filters quoted, and "="
  // compares them whole: a "*" in a buyer's name or a sender label is no wildcard.
  for (TKelpTable* exact : {&LocateFHMQ, &MastPostQ})
    exact->SetFilterOptions(exact->FilterOptions() | foNoPartialCompare);
  FHDataSet.SetName("FHDataSet");

  struct SourceSetting {
    TDataSource& source;
    const char* name;
    TDataSet& dataSet;
  };
  // DSFH carries FHDataSet, the order lines that the main window's grid shows.
  const SourceSetting sources[] = {
      {DSFH, "DSFH", FHDataSet}, {DSKDGS, "DSKDGS", KDGSQ}, {DSSPJC, "DSSPJC", SPJCQ},
      {DSUSER, "DSUSER", USERQ}, {DSUserList, "DSUserList", UserListQ},
  };
  for (const SourceSetting& s : sources) {
    s.source.SetName(s.name);
    s.source.SetDataSet(&s.dataSet);
  }

  // Events are wired before DataModuleCreate, so FHDataSet's handlers are already in place when it
  // is created.
  WireEvents();
  DataModuleCreate();
  mainForm_.DBGridEh1.SetDataSource(&DSFH);
  mainForm_.DBNavPlus1.SetDataSource(&DSFH);
}

// The grid and navigator are unbound only while they still point at DSFH, so a source that other
// code set in the meantime is left alone.
TDataModule1::~TDataModule1() {
  if (mainForm_.DBGridEh1.DataSource() == &DSFH) mainForm_.DBGridEh1.SetDataSource(nullptr);
  if (mainForm_.DBNavPlus1.DataSource() == &DSFH) mainForm_.DBNavPlus1.SetDataSource(nullptr);
  DataModuleDestroy();
}

// Connects each dataset's events to the module's handler of the same name, through lambdas that
// capture this.
void TDataModule1::WireEvents() {
  KDGSQ.OnNewRecord = [this](TDataSet& d) { KDGSQNewRecord(d); };
  KDGSQ.BeforePost = [this](TDataSet& d) { KDGSQBeforePost(d); };
  KDGSQ.BeforeDelete = [this](TDataSet& d) { KDGSQBeforeDelete(d); };
  SPJCQ.BeforePost = [this](TDataSet& d) { SPJCQBeforePost(d); };
  USERQ.BeforePost = [this](TDataSet& d) { USERQBeforePost(d); };
  USERQ.BeforeDelete = [this](TDataSet& d) { USERQBeforeDelete(d); };
  UserListQ.AfterScroll = [this](TDataSet& d) { UserListQAfterScroll(d); };
  KelpDatabase.OnOperationProgress = [this](TKelpDatabase& db, int percent) {
    KelpDatabaseOperationProgress(db, percent);
  };
  SetFHDataSetEvents(true);
}

void TDataModule1::SetFHDataSetEvents(bool attached) {
  // Detaching clears all four FHDataSet handlers and returns at once.
  if (!attached) {
    FHDataSet.BeforePost = nullptr;
    FHDataSet.AfterPost = nullptr;
    FHDataSet.BeforeDelete = nullptr;
    FHDataSet.AfterDelete = nullptr;
    return;
  }
  FHDataSet.BeforePost = [this](TDataSet& d) { FHDataSetBeforePost(d); };
  FHDataSet.AfterPost = [this](TDataSet& d) { FHDataSetAfterPost(d); };
  FHDataSet.BeforeDelete = [this](TDataSet& d) { FHDataSetBeforeDelete(d); };
  // A delete is followed by the same handler as a post.
  FHDataSet.AfterDelete = [this](TDataSet& d) { FHDataSetAfterPost(d); };
}

void TDataModule1::DataModuleCreate() {
  // An already active FHDataSet keeps its fields and rows, so a second call changes nothing, the
  // snapshot numbers included.
  if (FHDataSet.Active()) return;
  TFieldDefs& defs = FHDataSet.FieldDefs();
  // The definitions are cleared first, so a call on a closed dataset does not add the fields
  // twice.
  defs.Clear();
  defs.Add("ID", ftInteger);
  defs.Add("XH", ftInteger);
  defs.Add("HWName", ftString, 200);
  defs.Add("SL", ftFloat);
  defs.Add("DJ", ftFloat);
  defs.Add("YHJE", ftFloat);
  defs.Add("JE", ftFloat);
  defs.Add("SPATT", ftString, 200);
  defs.Add("SPACKAGE", ftString, 200);
  defs.Add("SPBM", ftString, 50);
  defs.Add("SPMemo", ftString, 200);
  FHDataSet.CreateDataSet();
  // A newly created line table starts with no snapshot numbers kept.
  SnapshotIds.clear();
}

// Only the snapshot numbers are cleared here; the destructor unbinds the grid before it calls
// this.
void TDataModule1::DataModuleDestroy() { SnapshotIds.clear(); }

}  // namespace quillo
