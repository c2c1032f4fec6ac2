// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/proxy_url.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct UrlCase {
  const char* url;
  bool valid;
  const char* host = "";
  quint16 port = 0;
  const char* user = "";
  const char* password = "";
  const char* described = "";
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class ProxyUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ProxyUrl, ParsesOrRefuses) {
  const UrlCase& c = GetParam();
  const std::optional<quorvane::SocksProxy> proxy = quorvane::parseProxyUrl(c.url);
  ASSERT_EQ(proxy.has_value(), c.valid);
  if (!proxy) return;
  EXPECT_EQ(proxy->host, c.host);
  EXPECT_EQ(proxy->port, c.port);
  EXPECT_EQ(proxy->user, c.user);
  EXPECT_EQ(proxy->password, c.password);
  EXPECT_EQ(quorvane::describeProxy(*proxy), c.described) << "never the password";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyUrl,
    ::testing::Values(
        UrlCase{"socks5://127.0.0.1:1080", true, "127.0.0.1", 1080, "", "", "socks5://127.0.0.1:1080"},
        UrlCase{" SOCKS5://proxy.example:9050/ ", true, "proxy.example", 9050, "", "", "socks5://proxy.example:9050"},
        UrlCase{"socks5://bob:s3cret@10.0.0.1:1080", true, "10.0.0.1", 1080, "bob", "s3cret",
                "socks5://bob@10.0.0.1:1080"},
        // Percent-encoded characters a password may hold: ':' '@' '%'.
        UrlCase{"socks5://b%40b:p%3Aw%40%25@[::1]:1080", true, "::1", 1080, "b@b", "p:w@%", "socks5://b@b@[::1]:1080"},
        UrlCase{"socks5://bob@h:1", true, "h", 1, "bob", "", "socks5://bob@h:1"},
        // A blank typed as it is.
        UrlCase{"socks5://bob:two words@h:1", true, "h", 1, "bob", "two words", "socks5://bob@h:1"}, UrlCase{"", false},
        UrlCase{"127.0.0.1:1080", false}, UrlCase{"http://127.0.0.1:8080", false},
        UrlCase{"socks4://127.0.0.1:1080", false}, UrlCase{"socks5://127.0.0.1", false},
        UrlCase{"socks5://127.0.0.1:0", false}, UrlCase{"socks5://127.0.0.1:70000", false},
        UrlCase{"socks5://:1080", false}, UrlCase{"socks5://h:1080/path", false}, UrlCase{"socks5://h:1080?x=1", false},
        UrlCase{"socks5://:pw@h:1080", false}, UrlCase{"socks5://h:port", false}, UrlCase{"socks5://a b:1080", false}));

}  // namespace
