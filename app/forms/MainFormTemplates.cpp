// The main window's settings page 打印模板设置: a template opened in the
// designer, the template list, and the import of a template pack file.
#include <filesystem>

#include "app/forms/MainFormHandlers.h"
#include "app/forms/TemplatePackReader.h"
#include "app/forms/report.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/PrintRoad.h"
#include "core/state/MainFormState.h"
#include "core/state/ProgramState.h"
#include "core/text/qmvfun.h"
#include "integration/print/TemplatePacks.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/FileDialogPort.h"

namespace quillo {

// Both template lists are filled from one GetBDFieldListA query. Its second result, marked, picks
// RepBox's item, and an empty marked leaves RepBox at -1.
void TMainFormHandlers::RefillTemplateLists(bool sameIndexInBoth) {
  std::vector<std::string> templates;
  std::string marked;
  DataModule().GetBDFieldListA("report", "", "repname", "replei='' and isshow", "", "bz", "Y", templates, marked);
  form_.RepBox.SetItems(templates);
  form_.RepBox.SetItemIndex(marked.empty() ? -1 : form_.RepBox.IndexOf(marked));
  // RepMBBox gets the same names; templates is moved only after RepBox has taken its copy.
  form_.RepMBBox.SetItems(std::move(templates));
  if (sameIndexInBoth) {
    // With sameIndexInBoth, RepMBBox follows RepBox, including -1. Otherwise it takes the first
    // template when there is one.
    form_.RepMBBox.SetItemIndex(form_.RepBox.ItemIndex());
  } else if (!form_.RepMBBox.Items().empty()) {
    form_.RepMBBox.SetItemIndex(0);
  }
}

void TMainFormHandlers::EditMBBtnClick() {
  // The program state is set before the load: PrintType is emptied and RepVarType becomes "A".
  program_.PrintType.clear();
  program_.RepVarType = "A";
  TPrintRoad* road = DataModule().PrintRoad();
  // A missing print road and a failed load both give the same kLoadReportFailed message.
  if (!road || !road->LoadMyReport(form_.RepMBBox.Text(), "D")) ShowMsg(kLoadReportFailed);
}

void TMainFormHandlers::SetDefMBBtnClick() {
  ShowReportForm(DataModule(), 0);
  // Passing true makes RepMBBox mirror RepBox's default as it stands after the template list
  // window.
  RefillTemplateLists(true);
}

void TMainFormHandlers::AddMBBtnClick() {
  TFileDialog OPD;
  OPD.filter = "快递单模板文件(*.bck)|*.bck";
  OPD.defaultExt = "bck";
  if (!ExecuteOpenDialog(OPD)) return;
  const std::string tempDir = GetTempDir();
  try {
    // A missing temporary folder is raised as a pack error, so it ends in the same failure
    // message.
    if (tempDir.empty()) throw ETemplatePackError("no temporary folder");
    // In Replace mode, templates of the same name are replaced. Files that could not be read are
    // listed after the success text and do not count as a failure.
    const TTemplateImportResult result = ImportTemplatePack(DataModule(), OPD.fileName, tempDir + "/Quillo",
                                                            TTemplateImportMode::Replace, ProgramPackReaderUi());
    RefillTemplateLists(false);
    std::string text = "导入快递单模板包文件成功！";
    if (!result.Unreadable.empty()) text += "\n" + result.UnreadableNotice();
    ShowMsg(text);
  } catch (const ETemplatePackError&) {
    ShowMsg("导入快递单模板包文件失败！");
  } catch (const EDatabaseError&) {
    ShowMsg("导入快递单模板包文件失败！");
  }
}

}  // namespace quillo
