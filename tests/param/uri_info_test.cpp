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

// Every field, each read no further than its terminator or its end.
std::string fields(const uri_info &u)
{
    const auto text = [](const char *field, std::size_t size) {
        return std::string(field, strnlen(field, size));
    };
    return std::to_string(u.type) + "|" + text(u.scheme, sizeof u.scheme) + "|" +
           text(u.user, sizeof u.user) + "|" + text(u.password, sizeof u.password) + "|" +
           text(u.host_prefix, sizeof u.host_prefix) + "|" + text(u.server, sizeof u.server) + "|" +
           std::to_string(u.port) + "|" + text(u.path, sizeof u.path) + "|" + text(u.vrf, sizeof u.vrf);
}

TEST(UriInfo, ParseSplitsTheUriIntoTerminatedFields)
{
    const struct {
        std::string text;
        const char *default_scheme;
        std::string fields;
    } cases[] = {
        {"ftp://u:pw@h:21/dir/f.txt", nullptr, "3|ftp|u|pw||h|21|/dir/f.txt|"},
        {"bootflash:/images/a.bin", nullptr, "1|bootflash|||||0|/images/a.bin|"},
        {"dir/file", "slot0", "2||||||0|dir/file|"},
        {"dir/file", nullptr, "0||||||0|dir/file|"},
        {"FTP://h/", "scp", "3|FTP||||h|0|/|"},
        {"gopher://h:70", nullptr, "0|gopher||||h|70|/|"},
        {"scp://us%65r:p%3Aw@10.0.0.1/a%20b", nullptr, "5|scp|user|p:w||10.0.0.1|0|/a b|"},
        {"ftp://" + std::string(40, 'u') + "@" + std::string(80, 'h') + "/" + std::string(300, 'p'), nullptr,
         "3|ftp|" + std::string(31, 'u') + "|||" + std::string(63, 'h') + "|0|/" + std::string(254, 'p') +
             "|"},
    };
    for (const auto &c : cases) {
        uri_info info = filled(0x5A);
        ASSERT_EQ(wex_xml_parse_uri2(&info, c.text.c_str(), c.default_scheme), 0) << c.text;
        EXPECT_EQ(fields(info), c.fields);
    }
    // A failed parse leaves the record as it was.
    uri_info info = filled(0x5A);
    EXPECT_EQ(wex_xml_parse_uri(&info, "ftp://h/a b"), URIPARSE_ERR_SYNTAX);
    EXPECT_EQ(wex_xml_parse_uri(&info, ("ftp://h/" + std::string(1100, 'p')).c_str()), URIPARSE_ERR_TOO_LONG);
    EXPECT_EQ(wex_xml_parse_uri(&info, nullptr), URIPARSE_ERR_CONTEXT);
    EXPECT_EQ(fields(info), fields(filled(0x5A)));
}

TEST(UriInfo, PopulateCutsEachTextAndJoinsPrefixAndHostAndCopyRebuildsThem)
{
    uri_info info = filled(0);
    std::strcpy(info.vrf, "keep");
    ASSERT_EQ(wex_uri_info_populate(&info, "ftp", std::string(31, 'u').c_str(), "pw", "pre-", "host1", 21,
                                    "dir/file"),
              0);
    EXPECT_EQ(fields(info), "3|ftp|" + std::string(30, 'u') + "|pw|pre-|pre-host1|21|/dir/file|keep");
    wex_uri_info_populate(&info, nullptr, nullptr, nullptr, std::string(70, 'x').c_str(),
                          std::string(70, 'y').c_str(), 0, ("/" + std::string(300, 'a')).c_str());
    EXPECT_EQ(fields(info), "0||||" + std::string(62, 'x') + "|" + std::string(62, 'x') + "y|0|/" +
                                std::string(253, 'a') + "|keep");
    wex_uri_info_populate(&info, "", "", "", "", "", 0, std::string(300, 'r').c_str());
    EXPECT_EQ(std::string(info.path), "/" + std::string(254, 'r'));
    wex_uri_info_populate(&info, "", "", "", "", "", 0, nullptr);
    EXPECT_STREQ(info.path, "");

    uri_info source = filled(0), copy = filled(0);
    wex_uri_info_populate(&source, "ftp", "u", "pw", "pre-", "host1", 0, "/f");
    std::strcpy(copy.vrf, "red");
    std::strcpy(copy.host_prefix, "old-");
    ASSERT_EQ(wex_uri_info_copy(&copy, &source), 0);
    EXPECT_EQ(fields(copy), "3|ftp|u|pw||pre-host1|0|/f|red");
}

TEST(UriInfo, PrintShowsWhatIsSetAndNeverThePassword)
{
    uri_info shown = filled(0);
    wex_uri_info_populate(&shown, "ftp", "u", "secret", "", "h", 0, "/f");
    EXPECT_EQ(capture_stdout([&] { wex_uri_info_print(&shown); }),
              " type:3  Scheme:ftp  user:u  server:h  path:/f ");
    shown.port = 69;
    std::strcpy(shown.vrf, "mgmt");
    std::memset(shown.scheme, 's', sizeof shown.scheme); // no terminator: read within the field
    EXPECT_EQ(capture_stdout([&] { wex_uri_info_print(&shown); }),
              " type:3  Scheme:" + std::string(32, 's') + "  user:u  server:h  port:69  path:/f  vrf:mgmt ");
}

} // namespace
