#pragma once
// The account window's count query ("查询剩余单号"): the ZTO waybill numbers
// left to the account as the text the window shows in its information box
// (caption "提示"). Never raises for a service failure; the failure is in
// the log "ZTO_GetCount".
#include <string>

#include "core/datamodule/CourierServices.h"

namespace quillo {

// "剩余面单号" + count + "张", or "查询失败" when no count came back.
inline std::string ZTOCountMessage(ICourierServices& services) {
  std::string count;
  services.ZTO_GetCount(count);
  return count.empty() ? "查询失败" : "剩余面单号" + count + "张";
}

}  // namespace quillo
