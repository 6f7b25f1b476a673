/*
 * Fills the dialog port's registry so that code opening a window by its form's class name gets the
 * matching Qt view. Each entry maps one name to a factory that takes the form state and the parent
 * widget. Factories that need the state cast it down to its concrete type; the rest build a view
 * from the parent alone. The scan windows add their entries through RegisterScanWindows.
 */
#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/DZMDPrintF.h"
#include "app/ui/DataIn.h"
#include "app/ui/DownDD.h"
#include "integration/browser/DownDDFormState.h"
#include "integration/import/DataInForm.h"
#include "app/ui/HBTJ.h"
#include "app/ui/KDGSSet.h"
#include "core/orderlist/HBTJ.h"
#include "core/orderlist/KDGSSet.h"
#include "app/ui/HandHB.h"
#include "app/ui/InputKDDH.h"
#include "app/ui/SMSWindows.h"
#include "app/ui/SaveTX.h"
#include "app/ui/ScanWindows.h"
#include "app/ui/ZJDown.h"
#include "app/ui/base_kdgs.h"
#include "app/ui/base_spjc.h"
#include "app/ui/report.h"
#include "app/forms/ZJDown.h"
#include "app/forms/report.h"
#include "core/windows/base_spjc.h"
#include "app/ui/setgrid.h"
#include "app/ui/selserver.h"
#include "app/ui/UserWindows.h"
#include "app/forms/LoginUser.h"
#include "app/forms/UserSet.h"
#include "app/forms/selserver.h"
#include "core/windows/InputKDDH.h"
#include "core/windows/setgrid.h"
#include "app/ui/Sear.h"
#include "app/ui/SearSearch.h"
#include "app/ui/SelOption.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SelPC.h"
#include "app/ui/SelFH.h"
#include "integration/browser/SelFHForm.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form).
  dialogs.Register("TDZMDPrintForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TDZMDPrintForm>(parent); });
  dialogs.Register("TDataInForm", [](TFormState& form, QWidget* parent) {
    // A dynamic_cast to a reference throws std::bad_cast when the state passed in is not of that
    // type. Each registered name must therefore match the state class its factory casts to.
    return std::make_unique<TDataInForm>(dynamic_cast<TDataInFormState&>(form), parent);
  });
  dialogs.Register("TDownDDForm", [](TFormState& form, QWidget* parent) {
    // The key is the form's class name, but the view built is TDownDDWindow, which in turn builds
    // TDownDDForm over its two browsers.
    return std::make_unique<TDownDDWindow>(dynamic_cast<TDownDDFormState&>(form), parent);
  });
  dialogs.Register("TInputKDDHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TInputKDDHForm>(dynamic_cast<TInputKDDHFormState&>(form), parent);
  });
  dialogs.Register("Tbase_kdgsForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<Tbase_kdgsForm>(parent); });
  dialogs.Register("Tbase_spjcForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<Tbase_spjcForm>(dynamic_cast<Tbase_spjcFormState&>(form), parent);
  });
  dialogs.Register("TsetgridForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TsetgridForm>(dynamic_cast<TsetgridFormState&>(form), parent);
  });
  dialogs.Register("TSaveTXForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSaveTXForm>(parent); });
  dialogs.Register("TSearForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TSearForm>(dynamic_cast<TSearFormState&>(form), parent);
  });
  dialogs.Register("TMoreSearForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TMoreSearForm>(dynamic_cast<TMoreSearFormState&>(form), parent);
  });
  dialogs.Register("TSearSubForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSearSubForm>(parent); });
  dialogs.Register("TSHelpForm", [](TFormState&, QWidget* parent) { return std::make_unique<TSHelpForm>(parent); });
  dialogs.Register("TSelOptionForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSelOptionForm>(parent); });
  dialogs.Register("TReportForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TReportForm>(dynamic_cast<TReportFormState&>(form), parent);
  });
  dialogs.Register("TZJDownForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TZJDownForm>(dynamic_cast<TZJDownFormState&>(form), parent);
  });
  dialogs.Register("THBTJForm", [](TFormState& form, QWidget* parent) {
    // The statistics view also needs the data module for the main window's print menu; it is taken
    // from the state's DataModule() rather than passed in.
    auto& stats = dynamic_cast<THBTJFormState&>(form);
    return std::make_unique<THBTJForm>(stats, stats.DataModule(), parent);
  });
  dialogs.Register("TKDGSSetForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TKDGSSetForm>(dynamic_cast<TKDGSSetFormState&>(form), parent);
  });
  dialogs.Register("TSMSSendPLForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSMSSendPLForm>(parent); });
  dialogs.Register("TSMSSendSingleForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TSMSSendSingleForm>(parent); });
  dialogs.Register("TSMSNRForm", [](TFormState&, QWidget* parent) { return std::make_unique<TSMSNRForm>(parent); });
  // The scan windows' entries come from their own registration function, between the SMS and user
  // windows.
  RegisterScanWindows(dialogs);
  dialogs.Register("TLoginUserForm", [](TFormState& form, QWidget* parent) {
    // For the user windows the state types are TLoginUserForm, TUserSetForm and TselserverForm
    // themselves, and the Qt side is the matching View class. The key is still the form's class
    // name.
    return std::make_unique<TLoginUserView>(dynamic_cast<TLoginUserForm&>(form), parent);
  });
  dialogs.Register("TUserSetForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TUserSetView>(dynamic_cast<TUserSetForm&>(form), parent);
  });
  dialogs.Register("TselserverForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TselserverView>(dynamic_cast<TselserverForm&>(form), parent);
  });
  // The merge window ignores its state here; its controls are bound by object name.
  dialogs.Register("THandHBForm", [](TFormState&, QWidget* parent) { return std::make_unique<THandHBForm>(parent); });
  dialogs.Register("TSelPCForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TSelPCForm>(dynamic_cast<TSelPCFormState&>(form), parent);
  });
  dialogs.Register("TSelFHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TSelFHForm>(dynamic_cast<TSelFHFormState&>(form), parent);
  });
}

}  // namespace quillo
