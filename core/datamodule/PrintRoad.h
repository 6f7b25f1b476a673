#pragma once
// The printing road: the operations the main window, the order list and the
// item statistics window call to print, preview or design the templates of
// table `report`. The road itself lives in integration/ (it drives the
// report engine); callers and tests see only this interface. Each caller
// sets PrintType and RepVarType of the program-wide state first.
#include <string>

namespace quillo {

class TDataSet;

class TPrintRoad {
 public:
  virtual ~TPrintRoad() = default;

  // Each loader returns false only when the name is empty or no template of
  // its kind has that name; the caller then shows kLoadReportFailed.
  // action "S" prints, "D" designs; any other stops after the variables.
  virtual bool LoadMyReport(const std::string& templateName, const std::string& action) = 0;
  // One waybill of the order row (the order list's current row).
  virtual bool LoadMyReportDB(const std::string& templateName, TDataSet& row) = 0;
  // The waybills of every fhm row the filter selects, as one job.
  virtual bool LoadMyReportALLDB(const std::string& templateName, const std::string& filter,
                                 const std::string& indexName) = 0;
  // One dispatch note of the order row.
  virtual bool PrintFHD(const std::string& templateName, TDataSet& row) = 0;
  // The dispatch notes of every fhm row the filter selects, joined into one job.
  virtual bool PrintALLFHD(const std::string& templateName, const std::string& filter,
                           const std::string& indexName) = 0;
  // The default report of a category ("FHD", "TJR", "HBTJR").
  virtual void PrintBB(const std::string& category) = 0;
  // Fills the main window's PrintMenu with the shown reports of a category.
  virtual void showmenu(const std::string& category) = 0;
  // The menu items showmenu made, by their caption.
  virtual void showreport(const std::string& caption) = 0;
  virtual void designreport(const std::string& caption) = 0;
  // "报表配置": the template list of the category last filtered.
  virtual void NsetupClick() = 0;
};

inline constexpr const char* kLoadReportFailed = "加载报表失败,可能报表不存在";

}  // namespace quillo
