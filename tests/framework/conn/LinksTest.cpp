// Web links: only http and https addresses reach the URL opener, as its one argument; the
// user's signature and the other queries join with '?' or '&' as the address needs; the
// recharge link's signature; the advert and skin addresses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "ConnTestApp.h"
#include "TempHome.h"
#include "framework/GameLinks.h"
#include "plat/clock.h"

namespace {

using testutil::test_app;

std::string read_file(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Links, OnlyWebAddressesReachTheOpenerAsOneArgument)
{
  testutil::TempHome home;
  std::string log = home.host("opened.txt");
  std::string script = home.host("opener.sh");
  {
    // The inner block closes the stream, so the script is completely written before anything runs
    // it.
    std::ofstream out(script);
    // One write a line: two openers may run at once.
    out << "#!/bin/sh\nline=$(printf '%s|' \"$#\" \"$@\")\necho \"$line\" >> '" << log << "'\n";
  }
  chmod(script.c_str(), 0755);
  setenv("VRAK_URL_OPENER", script.c_str(), 1);
  test_app().Reset();

  // Refused are other schemes, a network path, a scheme with a single slash, and an http address
  // that goes on with a semicolon and spaces. An '&' or a quote, as in the address opened below,
  // is accepted.
  const char* refused[] = {"file:///etc/passwd",       "javascript:alert(1)", "vykapp:changeclothing",
                           "http://a.test/x;rm -rf ~", "HTTP:/nohost",        "\\\\server\\share"};
  for (const char* url : refused)
    test_app().OpenWebPage(url, TRUE);
  test_app().OpenWebPage("http://a.test/page?x=1&y='2'", FALSE);
  test_app().OpenWebPage("HTTPS://b.test/活动", TRUE);

  std::string opened;
  // The opener runs as a separate process, so the log is polled, for at most 500 times 10 ms.
  for (int i = 0; i < 500; i++) {
    opened = read_file(log);
    if (std::count(opened.begin(), opened.end(), '\n') >= 2)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Time for a third line to appear, should a refused address have been opened after all; the
  // count of 2 below would then fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  opened = read_file(log);
  // Each line: the argument count, then the arguments (UTF-8 on the host side).
  EXPECT_NE(opened.find("1|http://a.test/page?x=1&y='2'|\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("1|HTTPS://b.test/\xe6\xb4\xbb\xe5\x8a\xa8?uid=1001&sign=|\n"), std::string::npos) << opened;
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
  // The variable belongs to the whole process; left set, it would make later tests start this
  // script.
  unsetenv("VRAK_URL_OPENER");
}

// An address that already ends in '?' or '&' gets no second separator, a fragment stays behind the
// query, and an empty query leaves the address as it is.
TEST(Links, QueriesJoinWithTheSeparatorTheAddressNeeds)
{
  const struct {
    const char* url;
    const char* query;
    const char* joined;
  } cases[] = {
      {"http://a.test/b", "q=1", "http://a.test/b?q=1"},
      {"http://a.test/b?x=2", "q=1", "http://a.test/b?x=2&q=1"},
      {"http://a.test/b?", "q=1", "http://a.test/b?q=1"},
      {"http://a.test/b?x=2&", "q=1", "http://a.test/b?x=2&q=1"},
      {"http://a.test/b#top", "q=1", "http://a.test/b?q=1#top"},
      {"http://a.test/b", "", "http://a.test/b"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(AppendUrlQuery(c.url, c.query), c.joined) << c.url;

  test_app().Reset();
  EXPECT_STREQ(test_app().AppendUserSign("http://a.test/x", TRUE), "http://a.test/x?uid=1001&sign=");
  EXPECT_STREQ(test_app().AppendUserSign("http://a.test/x?a=1", TRUE), "http://a.test/x?a=1&uid=1001&sign=");
  EXPECT_STREQ(test_app().AppendUserSign("http://a.test/x", FALSE), "http://a.test/x");
  // The signature is never handed to an address that is no web page.
  EXPECT_STREQ(test_app().AppendUserSign("ftp://a.test/x", TRUE), "ftp://a.test/x");
}

TEST(Links, TheRechargeLinkIsSignedWithTheTimeAndTheKey)
{
  // The second value is the wall time in milliseconds; the link carries it in seconds, 1700000000.
  plat::ManualClockScope clock(0, 1'700'000'000'000);
  test_app().Reset();
  // Reset has done this already. The count of 7 shows that a second call does not add the keys
  // again.
  test_app().InitActivityKeys();
  EXPECT_EQ(test_app().GetActivityKeyCount(), 7);
  ActivityLink link;
  link.nWidth = 800, link.nHeight = 600, link.strUrl = "http://a.test/recharge";
  test_app().SetActivityLink(2, link);
  int width = 0, height = 0;
  CString url = test_app().GetActivityUrl(2, &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // The signed text is each name followed directly by its value, without separators, and then the
  // key, which the compiler joins to the literal. A change in the order of the pairs changes the
  // signature.
  CString sign = SignUrlText("hall_id9game_id1game_codevrakuser_id1001unix_time1700000000" DEFAULT_LINK_SIGN_KEY);
  EXPECT_EQ(sign.GetLength(), 32);
  CString expected = "http://a.test/recharge?v_sign=" + sign +
                     "&unix_time=1700000000&uid=1001&sign=&game_id=1&game_code=vrak&hall_id=9";
  EXPECT_STREQ(url, expected);
  // The well-known MD5 digest of "abc", which ties the signature to a plain MD5 in lower-case hex.
  EXPECT_STREQ(SignUrlText("abc"), "900150983cd24fb0d6963f7d28e17f72");

  // Outside the seven: nothing; unconfigured: the appended parts alone, unsigned.
  EXPECT_STREQ(test_app().GetActivityUrl(7, &width, &height), "");
  EXPECT_STREQ(test_app().GetActivityUrl(-1, &width, &height), "");
  // Reset emptied the configuration, so the query is joined to an empty address and starts with
  // '?'.
  EXPECT_STREQ(test_app().GetActivityUrl(6, &width, &height), "?game_id=1&game_code=vrak&hall_id=9");
  link.strUrl = "vykapp:becomemember";
  // No web address, so the user's signature is left out, but the three game values are still
  // appended.
  test_app().SetActivityLink(1, link);
  EXPECT_STREQ(test_app().GetActivityUrl(1, &width, &height), "vykapp:becomemember?game_id=1&game_code=vrak&hall_id=9");
}

TEST(Links, TheAdvertAndSkinAddresses)
{
  testutil::TempHome home;
  test_app().Reset();
  EXPECT_STREQ(test_app().GetAdvertUrl(), "http://ads.test/advert/window/1/xy.htm");
  // A value of blanks counts as not set and the address built from the enter data stays; a real
  // value replaces it and loses the blanks around it.
  WritePrivateProfileStringA("ADVERT", "WWW3", "   ", test_app().GetGameIniPath());
  EXPECT_STREQ(test_app().GetAdvertUrl(), "http://ads.test/advert/window/1/xy.htm");
  WritePrivateProfileStringA("ADVERT", "WWW3", "  http://x.test/ad.htm ", test_app().GetGameIniPath());
  EXPECT_STREQ(test_app().GetAdvertUrl(), "http://x.test/ad.htm");
  EXPECT_STREQ(test_app().GetWebSkinUrl(), DEFAULT_SITE_URL "skin/vrak/");
}

}  // namespace
