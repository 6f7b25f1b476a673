#include "integration/courier/CourierHttpClients.h"

#include "platform/text/TextCodec.h"

namespace quillo {

std::string DecodeCourierReply(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);  // a byte-order mark is no text
  // Through GBK, as the program keeps its text: invalid UTF-8 and characters
  // outside GBK both come out as "?".
  return GbkToUtf8(Utf8ToGbk(body));
}

std::string TCourierHttpClient::Post(const std::string& url, const TFormPost& form) const {
  THttpRequest request;
  request.Method = "POST";
  request.Url = url;
  request.Http10 = true;
  request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {"Accept", "text/html, */*"},
                     {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
  request.Body = form.Body(ForceEncodeParams);
  return DecodeCourierReply(HttpClient().Send(request, Options).Body);
}

}  // namespace quillo
