#include "app/ui/ProgramWindows.h"

#include "app/ports/QtDialogs.h"
#include "app/ui/DZMDPrintF.h"
#include "app/ui/HandHB.h"
#include "app/ui/InputKDDH.h"
#include "app/ui/SaveTX.h"
#include "app/ui/ZJDown.h"
#include "app/ui/base_kdgs.h"
#include "app/ui/report.h"
#include "app/forms/ZJDown.h"
#include "app/forms/report.h"
#include "app/ui/setgrid.h"
#include "core/windows/InputKDDH.h"
#include "core/windows/setgrid.h"
#include "app/ui/Sear.h"
#include "app/ui/SearSearch.h"
#include "app/ui/SelOption.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SelPC.h"

namespace quillo {

void RegisterProgramWindows(QtDialogs& dialogs) {
  // One line per window: dialogs.Register(its form's class name, a factory
  // building its view over the form).
  dialogs.Register("TDZMDPrintForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<TDZMDPrintForm>(parent); });
  dialogs.Register("TInputKDDHForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TInputKDDHForm>(dynamic_cast<TInputKDDHFormState&>(form), parent);
  });
  dialogs.Register("Tbase_kdgsForm",
                   [](TFormState&, QWidget* parent) { return std::make_unique<Tbase_kdgsForm>(parent); });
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
  dialogs.Register("THandHBForm", [](TFormState&, QWidget* parent) { return std::make_unique<THandHBForm>(parent); });
  dialogs.Register("TSelPCForm", [](TFormState& form, QWidget* parent) {
    return std::make_unique<TSelPCForm>(dynamic_cast<TSelPCFormState&>(form), parent);
  });
}

}  // namespace quillo
