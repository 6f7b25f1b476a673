/*
 * Turns a rule's rows into the one-line value stored under its name and back. Encoding makes each
 * column's line breaks into the mark and ends each row with "@", the target and "#". Decoding
 * splits the value at "#", then each piece at its first "@", and turns the marks back into line
 * feeds.
 */
#include "integration/import/ImportRuleFile.h"

namespace quillo {

namespace {

constexpr std::string_view kLineFeedMark = "％％";

// Copies text with each non-overlapping match of from replaced, left to right; on the last pass
// hit is npos, so substr appends the rest of text.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    out.append(text.substr(pos, hit - pos));
    if (hit == std::string_view::npos) return out;
    out.append(to);
    pos = hit + from.size();
  }
}

}  // namespace

std::string EncodeRuleRows(const std::vector<TImportRuleRow>& rows) {
  std::string value;
  for (const TImportRuleRow& row : rows) {
    // A cell's line break is CR LF or LF; both are kept as one line feed.
    value += Replace(Replace(row.Column, "\r\n", "\n"), "\n", kLineFeedMark);
    value += "@" + row.Target + "#";
  }
  return value;
}

std::vector<TImportRuleRow> DecodeRuleRows(std::string_view value) {
  std::vector<TImportRuleRow> rows;
  while (true) {
    const std::size_t end = value.find('#');
    if (end == std::string_view::npos) break;
    const std::string_view piece = value.substr(0, end);
    // The piece and its "#" are consumed, so any text after the last "#" is not read as a row.
    value.remove_prefix(end + 1);
    const std::size_t at = piece.find('@');
    TImportRuleRow row;
    row.Column = Replace(piece.substr(0, at), kLineFeedMark, "\n");
    // A piece without "@" becomes a row with an empty target; "a@b@c" gives column "a" and target
    // "b@c".
    if (at != std::string_view::npos) row.Target = std::string(piece.substr(at + 1));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quillo
