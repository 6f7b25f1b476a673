#pragma once
// Product titles of a selling-items page into the short-name table: each
// item's title, and the merchant code its selection label shows, are located
// in `sptable` or appended.
#include <string_view>

namespace quillo {

class TDataModule1;

// The progress window's title while titles are collected.
inline constexpr std::string_view kTitleProgressTitle = "正在采集商品标题名称";

// The clipboard's capture (kept on the clipboard), tidied with tabs kept, when
// it is the selling-items list; else nothing happens. A known title keeps its
// code unless the page shows one. Titles are located in the whole table, not
// in the short-name window's search; SPJCQ is refreshed afterwards.
void GetALLSPName(TDataModule1& dm);

}  // namespace quillo
