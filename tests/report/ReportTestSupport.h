#pragma once
// Small builders for templates and datasets in the report tests, and a
// fixture that installs every port a print job needs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"
#include "report/Base64.h"
#include "report/testing/ReportPortFakes.h"
#include "report/ReportTemplate.h"
#include "support/TempFolder.h"

namespace quillo::reporttest {

// A real 1 x 1 PNG.
inline std::string TinyPng() {
  return *Base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

inline TReportObject Text(std::string name, double x, double y, double w, double h, std::string text) {
  TReportObject o;
  o.kind = TObjectKind::Text;
  o.name = std::move(name);
  o.x = x;
  o.y = y;
  o.w = w;
  o.h = h;
  o.text = std::move(text);
  return o;
}

inline TReportBand Band(TBandKind kind, std::string name, double height, std::vector<TReportObject> objects = {}) {
  TReportBand b;
  b.kind = kind;
  b.name = std::move(name);
  b.height = height;
  b.objects = std::move(objects);
  return b;
}

// A one-page waybill: texts of the given content placed down the page.
inline TReportTemplate Waybill(const std::vector<std::string>& texts) {
  TReportTemplate t;
  t.page.width = 230;
  t.page.height = 127;
  t.page.landscape = false;
  for (size_t i = 0; i < texts.size(); ++i)
    t.objects.push_back(Text("Memo" + std::to_string(i + 1), 10, 10 + 8 * double(i), 120, 6, texts[i]));
  return t;
}

// Detail lines as the dispatch notes read them.
inline void FillLines(TMemoryDataSet& lines, int count, const std::function<std::string(int)>& name = {}) {
  lines.FieldDefs().Clear();
  lines.FieldDefs().Add("XH", ftInteger);
  lines.FieldDefs().Add("HWName", ftString, 200);
  lines.FieldDefs().Add("SL", ftFloat);
  lines.CreateDataSet();
  for (int i = 1; i <= count; ++i) {
    lines.Append();
    lines.FieldByName("XH").SetAsInteger(i);
    lines.FieldByName("HWName").SetAsString(name ? name(i) : "商品" + std::to_string(i));
    lines.FieldByName("SL").SetAsFloat(i % 7 + 0.5);
    lines.Post();
  }
  lines.First();
}

// Printers "办公室", "仓库" (the default) and the fakes of every print port,
// with an in-memory registry.
class PrintFixture : public ::testing::Test {
 protected:
  PrintFixture()
      : printers_({"办公室", "仓库"}, "仓库"),
        scopedPrinters_(printers_),
        scopedRegistry_(registry_),
        scopedDialog_(dialog_),
        scopedPrinter_(printer_),
        scopedPreview_(preview_),
        scopedDesigner_(designer_) {}

  ScriptedPrinters printers_;
  TMemoryRegistryStore registry_;
  ScriptedPrintDialog dialog_;
  RecordingPrinter printer_;
  RecordingPreview preview_;
  ScriptedDesigner designer_;

 private:
  ScopedPrinterPort scopedPrinters_;
  ScopedRegistryStore scopedRegistry_;
  ScopedPort<TPrintDialogPort> scopedDialog_;
  ScopedPort<TPrintTargetPort> scopedPrinter_;
  ScopedPort<TPreviewPort> scopedPreview_;
  ScopedPort<TDesignerPort> scopedDesigner_;
};

using TempDir = testing::TempFolder;

}  // namespace quillo::reporttest
