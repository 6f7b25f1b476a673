// Feeds arbitrary bytes to the readers of the YTO and ZTO replies. Any
// outcome but their own errors is a fault, and so is a failed order reply
// that still hands out a number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "integration/courier/LenientJson.h"
#include "integration/courier/YTOReplies.h"
#include "integration/courier/ZTOReplies.h"

namespace {

template <class Read>
void Try(Read read) {
  try {
    read();
  } catch (const quillo::ELenientJsonError&) {
  } catch (const quillo::EXmlReplyError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  Try([&] { (void)quillo::ReadYTOTransferCenterCode(reply); });
  for (bool withOrder : {false, true}) {
    Try([&] {
      const quillo::TYTOOrderReply r = quillo::ReadYTOOrderReply(reply, withOrder);
      if ((!r.Success || !withOrder) && (!r.MailNo.empty() || !r.BigPen.empty())) std::abort();
    });
  }
  Try([&] { (void)quillo::ReadZTOCount(reply); });
  Try([&] { (void)quillo::ReadZTOMarke(reply); });
  Try([&] { (void)quillo::ReadZTOSubmit(reply); });
  Try([&] { (void)quillo::ReadZTOPrintMark(reply); });
  return 0;
}
