#pragma once
// References to the secondary windows other code must find: set when a
// window is created, cleared right after it is freed, so null means closed.
#include "core/state/LoginUserFormState.h"
#include "core/state/OrderListLink.h"
#include "core/state/SaveTX.h"
#include "core/state/WebCJFormState.h"
#include "platform/controls/FormState.h"

namespace quillo {

// The account window's state belongs to the courier layer
// (integration/courier/DZMDPrintF.h); the data module only hands the
// reference on to the courier clients.
class TDZMDPrintFormState;
// The order list (core/orderlist/SearFormState.h), shown modally by ShowOrderList.
class TSearFormState;
// The order list's search and help windows (core/orderlist/MoreSear.h,
// SearSub.h, SHelp.h), shown modally by the list.
class TMoreSearFormState;
class TSearSubFormState;
class TSHelpFormState;
// The template list and the download window (app/forms/report.h, ZJDown.h).
class TReportFormState;
class TZJDownFormState;
// The order list's item statistics and courier-rule windows
// (core/orderlist/HBTJ.h, KDGSSet.h), shown modally by the list.
class THBTJFormState;
class TKDGSSetFormState;
// The scanning, pick-checking and batch-modify windows of the order list
// (core/orderlist/Scan.h, ScanYDH.h, ScanSPCode.h, SetPLDH.h).
class TScanFormState;
class TScanYDHFormState;
class TScanSPCodeFormState;
class TSetPLDHFormState;
// The merge window of the order list (core/orderlist/HandHB.h).
class THandHBFormState;
// The download of paid orders (integration/browser/DownDDFormState.h).
class TDownDDFormState;

struct TWindowRefs {
  TFormState* base_kdgsForm = nullptr;             // courier table
  TFormState* base_spjcForm = nullptr;             // product short names: collection fills sptable
  TLoginUserFormState* LoginUserForm = nullptr;    // program users
  TFormState* UserSetForm = nullptr;               // marketplace accounts
  TWebCJFormState* WebCJForm = nullptr;            // collection browser
  TSaveTXFormState* SaveTXForm = nullptr;          // duplicate-order prompt
  TDZMDPrintFormState* DZMDPrintForm = nullptr;    // e-waybill accounts, read by the courier clients
  TOrderListLink* OrderList = nullptr;             // the order list, as printing sees it
  TSearFormState* SearForm = nullptr;              // order list: current row, ticked rows, filters
  TMoreSearFormState* MoreSearForm = nullptr;      // multi-condition search
  TSearSubFormState* SearSubForm = nullptr;        // detail search
  TSHelpFormState* SHelpForm = nullptr;            // order list help
  TReportFormState* ReportForm = nullptr;          // template list: a pack import refreshes it
  TZJDownFormState* ZJDownForm = nullptr;          // download window while it works
  THBTJFormState* HBTJForm = nullptr;              // item statistics: its result prints as RMHBSPQ
  TKDGSSetFormState* KDGSSetForm = nullptr;        // courier-assignment rules
  TScanFormState* ScanForm = nullptr;              // waybill entry against the ticked orders
  TScanYDHFormState* ScanYDHForm = nullptr;        // state scan
  TScanSPCodeFormState* ScanSPCodeForm = nullptr;  // pick checking
  TSetPLDHFormState* SetPLDHForm = nullptr;        // batch modify
  THandHBFormState* HandHBForm = nullptr;          // merge of ticked orders
  TDownDDFormState* DownDDForm = nullptr;          // download of paid orders
};

}  // namespace quillo
