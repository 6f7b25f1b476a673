/*
 * Describes every delivered table as a field list and an index list, using one builder function
 * per table. DeliveredDatabaseFiles assembles these into three file schemas in a static vector
 * built on first use. The three accessor functions pick those files by their fixed positions.
 * `fhm` and `fhd` are built twice, once for `regulation.tdb` and once for `empty.tdb`, as separate
 * copies. The lookups scan their lists in order, ignore letter case, and return a pointer to the
 * first match or nullptr.
 */
#include "core/schema/TableSchemas.h"

#include <strings.h>

namespace quillo {
namespace {

// `strcasecmp` ignores letter case, so FindTable("regm") finds "Regm".
bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Text fields carry their size; `Of` always gives size 0, as the header requires for non-text
// types.
FieldSchema Text(const char* name, int size) { return {name, ftString, size}; }
FieldSchema Of(const char* name, TFieldType type) { return {name, type, 0}; }

// BH is the AutoInc key, and its primary index is listed explicitly so the list covers every index
// in the file.
TableSchema OrderHeads() {
  TableSchema t{"fhm",
                {
                    Of("BH", ftAutoInc),          Text("SName", 32),
                    Text("SDW", 100),             Text("SMDD", 32),
                    Text("SAddress", 100),        Text("SPhone", 32),
                    Text("SMobile", 32),          Text("SCode", 32),
                    Of("SJS", ftFloat),           Of("SWeight", ftFloat),
                    Of("STJ", ftFloat),           Of("SBJF", ftFloat),
                    Of("SYF", ftFloat),           Of("SJJDate", ftDateTime),
                    Of("SSPName", ftMemo),        Of("SCust", ftMemo),
                    Text("SOrderID", 200),        Text("SKDD", 32),
                    Text("SKDDH", 32),            Text("SFKTYPE", 32),
                    Of("SYFJEA", ftFloat),        Of("SYFJEB", ftFloat),
                    Of("SEL", ftBoolean),         Of("YDY", ftBoolean),
                    Of("SJE", ftFloat),           Of("SOrderMemo", ftMemo),
                    Text("DASOURCE", 32),         Of("YFH", ftBoolean),
                    Text("WEBUSER", 32),          Text("BZCOLOR", 32),
                    Text("KFNAME", 32),           Of("SOrderDate", ftDateTime),
                    Of("STOPFH", ftBoolean),      Text("SSendType", 32),
                    Of("SALLYHJE", ftFloat),      Of("ALLMXHave", ftBoolean),
                    Text("SFKDate", 32),          Text("SZT", 32),
                    Of("YSMS", ftBoolean),        Text("SPLBH", 16),
                },
                {
                    {"BH", {"BH"}, tiPrimary},
                    {"SJJDate_Index", {"SJJDate"}, tiDescending},
                    {"SOrderDate_Index", {"SOrderDate"}, tiDescending},
                }};
  // The order list sorts by a column through the index named after its field.
  for (const char* field :
       {"SName", "SDW", "SMDD", "SAddress", "SPhone", "SMobile", "SCode", "SJS", "SWeight", "STJ",
        "SBJF", "SYF", "SOrderID", "SKDD", "SKDDH", "SJE", "DASOURCE", "WEBUSER", "KFNAME",
        "SSendType", "SFKDate", "SZT"}) {
    // Each sortable column gets an index named after it, over the field then BH, so equal values
    // fall back to BH order. For example, "SName" gives "SName_Index" on {SName, BH}.
    t.indexes.push_back({std::string(field) + "_Index", {field, "BH"}, tiCaseInsensitive});
  }
  // Unlike the indexes in the loop above, this one has options 0, so it lacks the case-insensitive
  // flag.
  t.indexes.push_back({"SPLBH_Index", {"SPLBH", "BH"}, 0});
  return t;
}

// Here ID is the AutoInc key and BH is a plain integer with a descending index. XH gets its own
// index with no options.
TableSchema OrderLines() {
  return {"fhd",
          {
              Of("ID", ftAutoInc),
              Of("BH", ftInteger),
              Of("XH", ftInteger),
              Text("HWName", 200),
              Of("SL", ftFloat),
              Of("DJ", ftFloat),
              Of("YHJE", ftFloat),
              Of("JE", ftFloat),
              Text("SPATT", 200),
              Text("SPACKAGE", 200),
              Text("SPBM", 50),
              Text("SPMemo", 200),
              Of("MXHave", ftBoolean),
          },
          {
              {"ID", {"ID"}, tiPrimary},
              {"BH_index", {"BH"}, tiDescending},
              {"XH_index", {"XH"}, 0},
          }};
}

// `bz` holds a single character, like the `BZ` column of `kdgs`.
TableSchema Reports() {
  return {"report",
          {
              Of("ID", ftAutoInc),
              Text("repname", 32),
              Of("repnr", ftBlob),
              Text("bz", 1),
              Text("replei", 32),
              Of("isshow", ftBoolean),
              Text("bzname", 60),  // a courier name, as long as kdgs.KDGSName
          },
          {{"ID", {"ID"}, tiPrimary}}};
}

// The only table with no index at all: its index list is empty.
TableSchema SenderAddresses() {
  return {"mastpost",
          {
              Text("postname", 50),
              Text("bz", 1),
              Text("postcode", 20),
              Text("cname", 32),
              Text("cdw", 100),
              Text("csfd", 50),
              Text("caddress", 200),
              Text("cphone", 32),
              Text("cmobile", 32),
              Text("ccode", 32),
              Text("cmark", 100),
              Text("cgg", 200),
          },
          {}};
}

// KDGSName is 60 bytes, which `report.bzname` matches.
TableSchema Couriers() {
  return {"kdgs",
          {
              Of("ID", ftAutoInc),
              Text("KDGSName", 60),
              Text("BZ", 1),
              Text("KDGSHead", 32),
              Text("KDGSFoot", 32),
          },
          {{"ID", {"ID"}, tiPrimary}}};
}

// A plain ID key with no index on SPName or SPBM.
TableSchema ShortNames() {
  return {"sptable",
          {
              Of("ID", ftAutoInc),
              Text("SPName", 200),
              Text("SPJC", 100),
              Text("SPBM", 50),  // the same codes as fhd.SPBM
          },
          {{"ID", {"ID"}, tiPrimary}}};
}

// LOGINWEB holds one of the site texts that the accounts window stores.
TableSchema LoginAccounts() {
  return {"logintable",
          {
              Of("ID", ftAutoInc),
              Text("USERNAME", 100),
              Text("PWD", 100),
              Text("LOGINWEB", 50),
          },
          {{"ID", {"ID"}, tiPrimary}}};
}

// UserName, CHName, PWD and DELDDPWD are each limited to 20 GBK bytes.
TableSchema Users() {
  return {"UserList",
          {
              Of("ID", ftAutoInc),
              Text("UserName", 20),
              Text("CHName", 20),
              Text("PWD", 20),
              Text("DELDDPWD", 20),
          },
          {{"ID", {"ID"}, tiPrimary}}};
}

// ID is a plain integer with a unique index, not AutoInc; ReadRuleRows opens this table through
// the index "ID".
TableSchema Machine() {
  return {"machine",
          {
              Of("ID", ftInteger),
              Text("DBVer", 20),
              Text("DataVer", 20),
              Of("ISLOGIN", ftBoolean),
              Of("ISDELDD", ftBoolean),
          },
          {{"ID", {"ID"}, tiUnique}}};
}

// Like `machine`, the key is a plain integer made unique by its index.
TableSchema PlugIn() {
  return {"plus",
          {
              Of("ID", ftInteger),
              Text("PlusName", 250),  // scrambled text is several times the plain length
          },
          {{"ID", {"ID"}, tiUnique}}};
}

// BH is a plain integer, not AutoInc. `BH_index` has no options and is the index ReadRuleRows
// walks to read sets in BH order. PageTjLei and PageLei each hold a single character.
TableSchema RuleSets() {
  return {"Regm",
          {
              Of("BH", ftInteger),
              Of("ID", ftInteger),
              Text("PageName", 32),
              Text("PageUrl", 250),
              Text("PageTjStr1", 250),
              Text("PageTjStr2", 250),
              Text("PageTjLei", 1),
              Text("PageLei", 1),
          },
          {{"BH_index", {"BH"}, 0}}};
}

// RegExpStr at 4000 bytes is the widest text field of any delivered table.
TableSchema RuleSteps() {
  return {"Regd",
          {
              Of("ID", ftInteger),
              Of("BH", ftInteger),
              Text("RegExpOption", 32),
              Text("RegExpStr", 4000),
              Text("RegExpRun", 32),
              Text("RepStr", 1000),
              Text("ResultName", 250),
              Text("VarNew", 250),
          },
          {{"BH_index", {"BH"}, 0}}};
}

// The table has no key column; its single index spans all five columns without case.
TableSchema CourierRules() {
  return {"GZTable",
          {
              Text("SHEN", 50),
              Text("SHI", 50),
              Text("QU", 50),
              Text("JD", 100),
              Text("KDGS", 50),
          },
          {{"ALLIndex", {"SHEN", "SHI", "QU", "JD", "KDGS"}, tiCaseInsensitive}}};
}

}  // namespace

// A linear scan that returns the first match, so with duplicate names the earlier entry wins.
const FieldSchema* TableSchema::FindField(const std::string& fieldName) const {
  for (const auto& f : fields) {
    if (SameName(f.name, fieldName)) return &f;
  }
  return nullptr;
}

const IndexSchema* TableSchema::FindIndex(const std::string& indexName) const {
  for (const auto& i : indexes) {
    if (SameName(i.name, indexName)) return &i;
  }
  return nullptr;
}

const TableSchema* DatabaseFileSchema::FindTable(const std::string& tableName) const {
  for (const auto& t : tables) {
    if (SameName(t.name, tableName)) return &t;
  }
  return nullptr;
}

// Built once on the first call; C++ guarantees a single initialisation of the static, even when
// first calls race.
const std::vector<DatabaseFileSchema>& DeliveredDatabaseFiles() {
  static const std::vector<DatabaseFileSchema> files = {
      {"regulation.tdb",
       {OrderHeads(), OrderLines(), Reports(), SenderAddresses(), Couriers(), ShortNames(),
        LoginAccounts(), Users(), Machine(), PlugIn(), RuleSets(), RuleSteps()}},
      {"KDDGZ.tdb", {CourierRules()}},
      {"empty.tdb", {OrderHeads(), OrderLines()}},
  };
  return files;
}

// The positions 0, 1 and 2 depend on the initializer order in DeliveredDatabaseFiles.
const DatabaseFileSchema& RegulationDatabaseSchema() { return DeliveredDatabaseFiles()[0]; }
const DatabaseFileSchema& CourierRuleDatabaseSchema() { return DeliveredDatabaseFiles()[1]; }
const DatabaseFileSchema& EmptyOrderDatabaseSchema() { return DeliveredDatabaseFiles()[2]; }

}  // namespace quillo
