/*
 * Tests TUpdateConfig: the Servers text splits into server addresses, the template folder falls
 * back to the first server plus "MB/", and the QUILLO_UPDATE_SERVERS environment variable
 * overrides the loaded setting. IsAllowedUpdateUrl may admit only https, or http to a loopback
 * host.
 */
#include "core/state/UpdateConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillo {
namespace {

TEST(UpdateConfig, ServersAreTheTextsBeforeEachSemicolon) {
  TUpdateConfig c;
  // Text after the last semicolon is dropped, so "tail" is not a server.
  c.Servers = "https://a.example/QuilloUP/;https://b.example:8443/QuilloUP/;tail";
  EXPECT_EQ(c.ServerList(),
            (std::vector<std::string>{"https://a.example/QuilloUP/", "https://b.example:8443/QuilloUP/"}));
  // With no TemplateFolder set, the URL is the first server with "MB/" appended.
  EXPECT_EQ(c.TemplateFolderUrl(), "https://a.example/QuilloUP/MB/");
  c.TemplateFolder = "https://mb.example/QuilloUP/MB/";
  EXPECT_EQ(c.TemplateFolderUrl(), "https://mb.example/QuilloUP/MB/");
  EXPECT_TRUE(TUpdateConfig{}.ServerList().empty());
  EXPECT_EQ(TUpdateConfig{}.TemplateFolderUrl(), "");
}

TEST(UpdateConfig, TheEnvironmentOverridesTheBuildSettings) {
  // The variable is set just before Load and removed right after, so later tests see no override.
  setenv("QUILLO_UPDATE_SERVERS", "http://127.0.0.1:9/QuilloUP/;", 1);
  const TUpdateConfig c = TUpdateConfig::Load();
  unsetenv("QUILLO_UPDATE_SERVERS");
  EXPECT_EQ(c.Servers, "http://127.0.0.1:9/QuilloUP/;");
  EXPECT_EQ(c.TemplateFolderUrl(), "http://127.0.0.1:9/QuilloUP/MB/");
}

TEST(UpdateConfig, OnlyHttpsOrLoopbackHttpMayBeFetched) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://up.example/QuilloUP/version.txt", true},
      {"HTTPS://UP.EXAMPLE/x", true},
      {"http://127.0.0.1:8080/QuilloUP/", true},
      {"http://127.1.2.3/x", true},
      {"http://localhost/x", true},
      {"http://[::1]:80/x", true},
      {"http://up.example/QuilloUP/", false},
      {"http://127.0.0.1.evil.example/x", false},
      {"http://127.0.0.1@evil.example/x", false},
      {"https://user@up.example/x", false},
      {"http://1270.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAllowedUpdateUrl(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace quillo
