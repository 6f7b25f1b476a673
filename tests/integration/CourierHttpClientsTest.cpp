/*
 * Drives the four courier HTTP clients through a scripted HTTP port and checks each request they
 * hand it. Each client gets one reply; the returned text has its leading byte-order mark dropped
 * and the invalid byte turned into "?". Only the first client percent-encodes the form body, while
 * the others send it raw. A scripted timeout surfaces as EHttpError. Every request is an HTTP/1.0
 * POST with the same timeouts, reply cap and three headers, in that order.
 */
#include "integration/courier/CourierHttpClients.h"

#include <gtest/gtest.h>

#include "platform/testing/ScriptedHttp.h"

namespace quillo {
namespace {

TEST(CourierHttpClients, FourClientsPostBoundedHttp10FormsOnlySTOEncoding) {
  TCourierHttpClients clients;
  ScriptedHttp http;
  ScopedHttpClient install(http);
  TFormPost form;
  form.Add("a", "x y");
  form.Add("b", "中");
  for (const TCourierHttpClient* client :
       {&clients.STOIdHTTP, &clients.YTOIdHTTP1, &clients.YTOIdHTTP2, &clients.ZTOIdHTTP}) {
    // One reply is queued per client, so the loop uses exactly four scripted answers.
    http.ExpectReply("\xEF\xBB\xBF{\"ok\":\"是\xff\"}");
    EXPECT_EQ(client->Post("http://svc.example.com/x", form), "{\"ok\":\"是?\"}") << client->Name;
  }
  http.ExpectError(THttpErrorKind::Timeout, "Operation timed out");
  EXPECT_THROW(clients.ZTOIdHTTP.Post("http://svc.example.com/x", form), EHttpError);
  ASSERT_TRUE(http.AllAnswered());

  const auto& sent = http.History();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].request.Body, "a=x+y&b=%E4%B8%AD&");
  EXPECT_EQ(sent[1].request.Body, "a=x y&b=中&");
  for (const auto& s : sent) {
    EXPECT_EQ(s.request.Method, "POST");
    EXPECT_TRUE(s.request.Http10);
    EXPECT_EQ(s.options.ConnectTimeoutMs, 10000);
    EXPECT_EQ(s.options.TransferTimeoutMs, 60000);
    EXPECT_EQ(s.options.MaxReplyBytes, 8u << 20);
    EXPECT_EQ(s.request.Headers,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Accept", "text/html, */*"},
                  {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}}));
  }
  // No answer is left to use, so a sixth post raises UnexpectedRequest, and the scripted port
  // records it as its one failure.
  EXPECT_THROW(clients.STOIdHTTP.Post("http://svc.example.com/x", form), UnexpectedRequest);
  EXPECT_EQ(http.Failures().size(), 1u);
}

}  // namespace
}  // namespace quillo
