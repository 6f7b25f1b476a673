/*
 * Keeps the delivered courier list and the template rows derived from it, and appends them with
 * the program-wide machine row to a newly written regulation database. Each table is opened in its
 * own block, so its TKelpTable is destroyed before the next one opens. The rule rows go in last,
 * through WriteRuleRows.
 */
#include "core/delivered/DeliveredRows.h"

#include <filesystem>
#include <stdexcept>

#include "core/rules/RuleRows.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/files/AtomicFileWrite.h"

namespace quillo {

const std::vector<DeliveredCourier>& DeliveredCouriers() {
  static const std::vector<DeliveredCourier> couriers = {
      {"EMS"},  {"国内小包"}, {"EMS经济"},  {"顺丰"},     {"宅急送A"},
      {"全一"}, {"中通"},     {"申通电子"}, {"圆通电子"}, {"中通电子"},
  };
  return couriers;
}

const std::vector<DeliveredTemplate>& DeliveredTemplates() {
  // Built once, on first use. Each courier gets a waybill template named after it, and only "EMS"
  // is the default. A name containing "电子" uses the electronic layout: "中通电子" gets e-waybill.json,
  // while "中通" gets waybill.json. The three report templates with their categories follow the
  // waybills.
  static const std::vector<DeliveredTemplate> templates = [] {
    std::vector<DeliveredTemplate> rows;
    for (const DeliveredCourier& c : DeliveredCouriers()) {
      const bool electronic = c.name.find("电子") != std::string::npos;
      rows.push_back({c.name + "快递单", "", c.name, c.name == "EMS", electronic ? "e-waybill.json" : "waybill.json"});
    }
    rows.push_back({"发货单", "FHD", "", true, "dispatch-note.json"});
    rows.push_back({"订单统计表", "TJR", "", true, "order-statistics.json"});
    rows.push_back({"商品合并统计表", "HBTJR", "", true, "item-statistics.json"});
    return rows;
  }();
  return templates;
}

std::string DeliveredTemplatesFolder() { return QUILLO_TEMPLATES_FOLDER; }

namespace {

std::unique_ptr<TKelpTable> OpenTable(const std::string& path, const std::string& password,
                                      const std::string& table) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(path);
  t->SetPassword(password);
  t->SetTableName(table);
  t->Open();
  return t;
}

}  // namespace

void WriteDeliveredRows(const std::string& regulationPath, const std::string& password,
                        const TRuleData& rules, const std::string& templatesFolder) {
  {
    auto machine = OpenTable(regulationPath, password, "machine");
    machine->Append();
    machine->FieldByName("ID").SetAsInteger(1);
    machine->FieldByName("DBVer").SetAsString(kDeliveredDBVer);
    machine->FieldByName("DataVer").SetAsString(rules.version);
    machine->FieldByName("ISLOGIN").SetAsBoolean(false);
    machine->FieldByName("ISDELDD").SetAsBoolean(false);
    machine->Post();
  }
  {
    auto kdgs = OpenTable(regulationPath, password, "kdgs");
    for (const DeliveredCourier& c : DeliveredCouriers()) {
      kdgs->Append();
      kdgs->FieldByName("KDGSName").SetAsString(c.name);
      kdgs->FieldByName("BZ").SetAsString("N");
      kdgs->Post();
    }
  }
  {
    auto report = OpenTable(regulationPath, password, "report");
    for (const DeliveredTemplate& t : DeliveredTemplates()) {
      const std::string path = (std::filesystem::path(templatesFolder) / t.file).string();
      std::string bytes;
      // The file is read whole before Append, so a missing template throws before any record of it
      // is started; rows already posted stay.
      if (!ReadWholeFile(path, bytes)) throw std::runtime_error("Cannot read template " + path);
      report->Append();
      report->FieldByName("repname").SetAsString(t.repname);
      report->FieldByName("replei").SetAsString(t.replei);
      report->FieldByName("bzname").SetAsString(t.bzname);
      report->FieldByName("bz").SetAsString(t.isDefault ? "Y" : "N");
      report->FieldByName("isshow").SetAsBoolean(true);
      // repnr takes the file's bytes exactly as read, with no conversion.
      report->FieldByName("repnr").SetAsString(bytes);
      report->Post();
    }
  }
  // Rule rows come after the report rows, in the same file and under the same password.
  WriteRuleRows(rules, regulationPath, password);
}

}  // namespace quillo
