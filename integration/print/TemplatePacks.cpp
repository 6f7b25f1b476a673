/*
 * Imports report templates from a folder into table report. Each file name is split into a
 * template name and a category or courier, and every file is read and parsed by the report engine
 * before the table is opened. The candidates are then matched by upper-cased name against the
 * unfiltered table, and existing rows are replaced or skipped according to the mode. ReportQKeeper
 * snapshots the data module's ReportQ and restores it on every exit. ImportTemplatePack restores a
 * pack into the folder first and empties the folder whichever way the import ends.
 */
#include "integration/print/TemplatePacks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/datamodule/DataM.h"
#include "core/text/qmvfun.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextCodec.h"
#include "report/ReportError.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Widths in GBK bytes of the repname, replei and bzname fields, used to clip texts the way the
// table stores them.
constexpr std::size_t kRepNameBytes = 32;
constexpr std::size_t kRepLeiBytes = 32;
constexpr std::size_t kBzNameBytes = 60;

// Only a–z change, so bytes of multibyte characters are never touched: "ab中" becomes "AB中".
std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool EndsWithRmf(std::string_view name) {
  // Needs more than the bare extension: ".rmf" alone is rejected, while "a.RmF" is accepted.
  return name.size() > 4 && AsciiUpper(name.substr(name.size() - 4)) == ".RMF";
}

// A text as a field of that many GBK bytes keeps it.
std::string AsStored(std::string_view text, std::size_t bytes) {
  // A round trip through a GBK text limited to that many bytes, so a long name compares in the
  // form its field would hold.
  return GbkToUtf8(Utf8ToGbkLimited(text, bytes));
}

struct Candidate {
  TTemplateEntryName split;
  std::string bytes;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An open failure throws before any row is written.
  if (!in) throw std::ios_base::failure("cannot open " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the data module's ReportQ back as the caller had it (a list window
// or the report menus may hold it open on one category).
class ReportQKeeper {
 public:
  explicit ReportQKeeper(TDataModule1& dm)
      : dm_(dm),
        wasOpen_(dm.ReportQ.Active()),
        table_(dm.ReportQ.TableName()),
        filter_(dm.ReportQ.Filter()),
        index_(dm.ReportQ.IndexName()),
        filtered_(dm.ReportQ.Filtered()) {}
  ~ReportQKeeper() {
    // A pending edit or append is cancelled first, so restoring never posts a half-written row.
    if (dm_.ReportQ.Active() && dm_.ReportQ.State() != dsBrowse) dm_.ReportQ.Cancel();
    // A table that was open is reopened with its saved table, filter, index and filtered flag. A
    // closed one only gets its filter settings back.
    if (wasOpen_) {
      dm_.OpenTable(dm_.ReportQ, dm_.DatabasePath(), table_, filter_, index_, filtered_);
    } else {
      dm_.ReportQ.Close();
      dm_.ReportQ.SetFilter(filter_);
      dm_.ReportQ.SetFiltered(filtered_);
    }
  }
  ReportQKeeper(const ReportQKeeper&) = delete;
  ReportQKeeper& operator=(const ReportQKeeper&) = delete;

 private:
  TDataModule1& dm_;
  bool wasOpen_;
  std::string table_, filter_, index_;
  bool filtered_;
};

}  // namespace

std::optional<TTemplateEntryName> SplitTemplateEntryName(std::string_view fileName) {
  if (!EndsWithRmf(fileName)) return std::nullopt;
  const std::string_view stem = fileName.substr(0, fileName.size() - 4);
  TTemplateEntryName split;
  if (const std::size_t hash = stem.find('#'); hash != std::string_view::npos) {
    split.Name = AsciiUpper(stem.substr(0, hash));
    split.Category = AsciiUpper(stem.substr(hash + 1));
  } else if (const std::size_t at = stem.find('@'); at != std::string_view::npos) {
    split.Name = AsciiUpper(stem.substr(0, at));
    split.Courier = AsciiUpper(stem.substr(at + 1));
  } else {
    return std::nullopt;  // without a mark nobody can say where it belongs
  }
  // "#x.rmf" has an empty name and is rejected.
  if (split.Name.empty()) return std::nullopt;
  return split;
}

std::string TTemplateImportResult::UnreadableNotice() const {
  if (Unreadable.empty()) return {};
  std::string text = kUnreadableTemplatesText;
  for (const std::string& name : Unreadable) text += "\n" + name;
  return text;
}

TTemplateImportResult ImportTemplateFolder(TDataModule1& dm, const std::string& folder,
                                           TTemplateImportMode mode) {
  TTemplateImportResult result;
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code form means a missing or unreadable folder yields no files and an all-zero
  // result.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    if (EndsWithRmf(entry.path().filename().string())) files.push_back(entry.path());
  }
  // Sorted for a fixed order. With two files of the same name, the first is added and the second
  // counts as existing: it is replaced in Replace mode and skipped in AddOnly mode.
  std::sort(files.begin(), files.end());

  // Every file is read and checked before the first row is written.
  std::vector<Candidate> candidates;
  for (const fs::path& path : files) {
    const std::string fileName = path.filename().string();
    std::optional<TTemplateEntryName> split = SplitTemplateEntryName(fileName);
    if (!split) {
      // A name without a mark counts as skipped but is not listed as unreadable.
      ++result.Skipped;
      continue;
    }
    std::string bytes = ReadWhole(path);
    try {
      // Parsed only to prove the report engine can read it; the parsed template is discarded.
      ReadTemplate(bytes);
    } catch (const EReportError&) {
      result.Unreadable.push_back(fileName);
      ++result.Skipped;
      continue;
    }
    candidates.push_back({std::move(*split), std::move(bytes)});
  }
  // With no candidates, the table and ReportQ are left untouched.
  if (candidates.empty()) return result;

  // Built before OpenTable, so ReportQ is restored even when opening or a later post throws.
  ReportQKeeper keep(dm);
  // No filter, so every template is compared, whatever category the caller had open.
  if (!dm.OpenTable(dm.ReportQ, dm.DatabasePath(), "report", "", "ID", false)) {
    throw EDatabaseError("Table 'report' cannot be opened");
  }
  for (const Candidate& c : candidates) {
    const std::string name = AsStored(c.split.Name, kRepNameBytes);
    bool found = false;
    // A linear scan per candidate. Breaking on a match leaves the cursor on that row for Edit.
    for (dm.ReportQ.First(); !dm.ReportQ.Eof(); dm.ReportQ.Next()) {
      if (AsciiUpper(dm.ReportQ.FieldByName("repname").AsString()) == name) {
        found = true;
        break;
      }
    }
    if (found) {
      if (mode == TTemplateImportMode::AddOnly) {
        ++result.Skipped;
        continue;
      }
      // Only the stream changes; the row's category, courier, bz and isshow keep their values.
      dm.ReportQ.Edit();
      dm.ReportQ.FieldByName("repnr").SetAsString(c.bytes);
      dm.ReportQ.Post();
      ++result.Replaced;
      continue;
    }
    dm.ReportQ.Append();
    dm.ReportQ.FieldByName("repname").SetAsString(name);
    dm.ReportQ.FieldByName("replei").SetAsString(AsStored(c.split.Category, kRepLeiBytes));
    dm.ReportQ.FieldByName("bzname").SetAsString(AsStored(c.split.Courier, kBzNameBytes));
    dm.ReportQ.FieldByName("bz").SetAsString("N");
    dm.ReportQ.FieldByName("isshow").SetAsBoolean(true);
    dm.ReportQ.FieldByName("repnr").SetAsString(c.bytes);
    dm.ReportQ.Post();
    ++result.Added;
  }
  return result;
}

TTemplateImportResult ImportTemplatePack(TDataModule1& dm, const std::string& packFile, const std::string& folder,
                                         TTemplateImportMode mode, const TPackReaderUi& ui) {
  // The restored files are only a way into the table: gone afterwards,
  // whichever way the import ends (stopped, failed or done), and the working
  // folder too once nothing else is in it.
  ScopeExit removeRestored([&folder] {
    DeleteFilesInDir(folder, "*.*");
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);
  });
  // A restore that fails throws ETemplatePackError before any import, and the cleanup still runs.
  RestoreTemplatePack(packFile, folder, ui);
  return ImportTemplateFolder(dm, folder, mode);
}

}  // namespace quillo
