#pragma once
// Stored grid layouts: several grids under one section of an ini file (GBK,
// replaced atomically through TIniFile). Per grid its row height and title
// height, per column its place, title, visibility and width:
//
//   [SEARYFFORM]
//   DBGridEh1.RowHeight=28
//   DBGridEh1.TitleHeight=14
//   DBGridEh1.Columns=SEL,YDY,YFH,SName
//   DBGridEh1.Column.SEL=44,1,选择
//
// A column's value is width, visible (1 or 0) and title, in that order; the
// title is the rest of the line, commas and all.
//
// The file is outside input: restoring takes what is valid and skips the
// rest (unknown fields, columns the file does not name, numbers that are no
// numbers or out of range), and never raises.
#include <string>
#include <vector>

namespace quillo {

class TDBGridState;
class TIniFile;
struct TGridLayout;

class TGridLayoutStorage {
 public:
  TGridLayoutStorage(std::string fileName, std::string section)
      : fileName_(std::move(fileName)), section_(std::move(section)) {}

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  const std::string& Section() const { return section_; }

  // The grids kept, each under its control name.
  void AddGrid(TDBGridState& grid) { grids_.push_back(&grid); }

  // Writes every grid's layout in one replacement of the file;
  // EIniFileException when the file cannot be written.
  void Save() const;
  // Applies what the file holds to every grid; a missing file changes nothing.
  void Restore() const;

 private:
  std::string fileName_;
  std::string section_;
  std::vector<TDBGridState*> grids_;
};

}  // namespace quillo
