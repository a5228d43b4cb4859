// URI arguments: parsing through the platform's parser, filling from
// components, copying and printing; components that do not fit.
#include <wex/param.h>

#include "support/capture.h"
#include "uriparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using wex_test::capture_stdout;

namespace
{

uri_info filled(char byte)
{
    uri_info info;
    std::memset(&info, byte, sizeof info);
    return info;
}

TEST(UriInfo, ParseSplitsTheUriIntoTerminatedFields)
{
    const struct {
        const char *text, *default_scheme;
        uint32_t type;
        const char *scheme, *user, *password, *server;
        int32_t port;
        const char *path;
    } cases[] = {
        {"ftp://u:pw@h:21/dir/f.txt", nullptr, 3, "ftp", "u", "pw", "h", 21, "/dir/f.txt"},
        {"bootflash:/images/a.bin", nullptr, 1, "bootflash", "", "", "", 0, "/images/a.bin"},
        {"dir/file", "slot0", 2, "", "", "", "", 0, "dir/file"},
        {"dir/file", nullptr, 0, "", "", "", "", 0, "dir/file"},
        {"FTP://h/", "scp", 3, "FTP", "", "", "h", 0, "/"},
        {"gopher://h:70", nullptr, 0, "gopher", "", "", "h", 70, "/"},
        {"scp://us%65r:p%3Aw@10.0.0.1/a%20b", nullptr, 5, "scp", "user", "p:w", "10.0.0.1", 0, "/a b"},
    };
    for (const auto &c : cases) {
        uri_info info = filled(0x5A);
        ASSERT_EQ(wex_xml_parse_uri2(&info, c.text, c.default_scheme), 0) << c.text;
        EXPECT_EQ(info.type, c.type) << c.text;
        EXPECT_STREQ(info.scheme, c.scheme) << c.text;
        EXPECT_STREQ(info.user, c.user) << c.text;
        EXPECT_STREQ(info.password, c.password) << c.text;
        EXPECT_STREQ(info.server, c.server) << c.text;
        EXPECT_EQ(info.port, c.port) << c.text;
        EXPECT_STREQ(info.path, c.path) << c.text;
        EXPECT_EQ(std::string(info.host_prefix, sizeof info.host_prefix), std::string(64, '\0')) << c.text;
        EXPECT_EQ(std::string(info.vrf, sizeof info.vrf), std::string(32, '\0')) << c.text;
    }
}

TEST(UriInfo, FailedOrOversizedParsesAndLongComponents)
{
    uri_info info = filled(0x5A);
    const uri_info before = info;
    EXPECT_EQ(wex_xml_parse_uri(&info, "ftp://h/a b"), URIPARSE_ERR_SYNTAX);
    EXPECT_EQ(wex_xml_parse_uri(&info, ("ftp://h/" + std::string(1100, 'p')).c_str()), URIPARSE_ERR_TOO_LONG);
    EXPECT_EQ(wex_xml_parse_uri(&info, nullptr), URIPARSE_ERR_CONTEXT);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    const std::string user(40, 'u'), host(80, 'h'), path(300, 'p');
    ASSERT_EQ(wex_xml_parse_uri(&info, ("ftp://" + user + "@" + host + "/" + path).c_str()), 0);
    EXPECT_EQ(std::string(info.user), std::string(31, 'u'));
    EXPECT_EQ(std::string(info.server), std::string(63, 'h'));
    EXPECT_EQ(std::string(info.path), "/" + std::string(254, 'p'));
}

TEST(UriInfo, PopulateCutsEachTextAndJoinsPrefixAndHost)
{
    uri_info info = filled(0);
    std::strcpy(info.vrf, "keep");
    ASSERT_EQ(wex_uri_info_populate(&info, "ftp", std::string(31, 'u').c_str(), "pw", "pre-", "host1", 21,
                                    "dir/file"),
              0);
    EXPECT_EQ(info.type, 3u);
    EXPECT_EQ(std::string(info.user), std::string(30, 'u'));
    EXPECT_STREQ(info.server, "pre-host1");
    EXPECT_STREQ(info.host_prefix, "pre-");
    EXPECT_EQ(info.port, 21);
    EXPECT_STREQ(info.path, "/dir/file");
    EXPECT_STREQ(info.vrf, "keep");

    wex_uri_info_populate(&info, nullptr, nullptr, nullptr, std::string(70, 'x').c_str(),
                          std::string(70, 'y').c_str(), 0, "/dir/file");
    EXPECT_EQ(info.type, 0u);
    EXPECT_STREQ(info.scheme, "");
    EXPECT_EQ(std::string(info.host_prefix), std::string(62, 'x'));
    EXPECT_EQ(std::string(info.server), std::string(62, 'x') + "y");
    EXPECT_STREQ(info.path, "/dir/file");
    wex_uri_info_populate(&info, "", "", "", "", "", 0, std::string(300, 'r').c_str());
    EXPECT_EQ(std::string(info.path), "/" + std::string(254, 'r'));
    wex_uri_info_populate(&info, "", "", "", "", "", 0, ("/" + std::string(300, 'a')).c_str());
    EXPECT_EQ(std::string(info.path), "/" + std::string(253, 'a'));
    wex_uri_info_populate(&info, "", "", "", "", "", 0, nullptr);
    EXPECT_STREQ(info.path, "");
}

TEST(UriInfo, CopyRebuildsFromComponentsAndPrintShowsWhatIsSet)
{
    uri_info source = filled(0);
    wex_uri_info_populate(&source, "ftp", "u", "pw", "pre-", "host1", 0, "/f");
    uri_info copy = filled(0);
    std::strcpy(copy.vrf, "red");
    std::strcpy(copy.host_prefix, "old-");
    ASSERT_EQ(wex_uri_info_copy(&copy, &source), 0);
    EXPECT_STREQ(copy.host_prefix, "");
    EXPECT_STREQ(copy.server, "pre-host1");
    EXPECT_STREQ(copy.password, "pw");
    EXPECT_STREQ(copy.vrf, "red");
    EXPECT_EQ(copy.type, 3u);

    uri_info shown = filled(0);
    shown.type = 3;
    std::strcpy(shown.scheme, "ftp");
    std::strcpy(shown.user, "u");
    std::strcpy(shown.password, "secret");
    std::strcpy(shown.server, "h");
    std::strcpy(shown.path, "/f");
    EXPECT_EQ(capture_stdout([&] { wex_uri_info_print(&shown); }),
              " type:3  Scheme:ftp  user:u  server:h  path:/f ");
    shown.port = 69;
    std::strcpy(shown.vrf, "mgmt");
    std::memset(shown.scheme, 's', sizeof shown.scheme); // no terminator: read within the field
    EXPECT_EQ(capture_stdout([&] { wex_uri_info_print(&shown); }),
              " type:3  Scheme:" + std::string(32, 's') + "  user:u  server:h  port:69  path:/f  vrf:mgmt ");
}

} // namespace
