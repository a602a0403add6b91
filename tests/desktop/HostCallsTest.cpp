/*
 * Checks how a host call, made of a class, a method and an argument, becomes one printed line and,
 * with openUrls on, a web address handed to an opener program. The first tests only compare
 * strings. The BrowserTest ones write a small shell script as the opener, let HostCalls start it
 * as a child process, then poll reap() until it is gone and read what it wrote. Each of them has
 * its own temporary directory, so a record left by one cannot satisfy another.
 */
#include "HostCalls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using lunetta::desktop::HostCalls;
using lunetta::desktop::isBrowserUrl;
using lunetta::desktop::quoteArgument;

constexpr const char* kActivity = "com/quillmoth/lunetta/engine/LunettaActivity";

TEST(HostCalls, ArgumentsPrintOnOneLineAndCannotDriveTheTerminal) {
    EXPECT_EQ(quoteArgument("quit"), "\"quit\"");
    EXPECT_EQ(quoteArgument(""), "\"\"");
    EXPECT_EQ(quoteArgument("say \"hi\" \\o/"), R"("say \"hi\" \\o/")");
    EXPECT_EQ(quoteArgument("a\nb\tc\rd"), R"("a\nb\tc\rd")");
    EXPECT_EQ(quoteArgument("\x1b[2J\x7f"), R"("\x1B[2J\x7F")");
    // The explicit length keeps the NUL inside the string; a plain literal would end at "a".
    EXPECT_EQ(quoteArgument(std::string("a\0b", 3)), R"("a\x00b")");
    // UTF-8 text stays; C1 controls (U+0080..U+009F) do not.
    EXPECT_EQ(quoteArgument("Prinzessin Anaïs 👑"), "\"Prinzessin Anaïs 👑\"");
    // The literal is split because a hex escape takes every hex digit that follows, so "\x9B31m"
    // would not be the byte 9B and then "31m". C2 9B is U+009B, the one-character form of ESC [.
    EXPECT_EQ(quoteArgument("\xC2\x9B"
                            "31m"),
              R"("\u009B31m")");
    // U+00A0 is the first code point past the C1 range and shares its lead byte C2, so the lead
    // byte alone cannot decide.
    EXPECT_EQ(quoteArgument("\xC2\xA0"), "\"\xC2\xA0\"");
    EXPECT_EQ(quoteArgument("end\xC2"), "\"end\xC2\"");
}

TEST(HostCalls, OnlyWebAddressesMayGoToTheBrowser) {
    for (const char* yes : {"https://www.quillmoth.com/privacy/account-4.html", "http://a.b",
                            "HTTPS://EXAMPLE.COM", "https://x.org/a;b$(touch%20y)?q=1&r=`z`#f"}) {
        EXPECT_TRUE(isBrowserUrl(yes)) << yes;
    }
    for (const char* no :
         {"market://details?id=com.quillmoth.lunetta", "market://search?q=pub:Quillmoth",
          "file:///etc/passwd", "javascript:alert(1)", "https:", "https://", "https:///etc",
          "https://?x", "--help", " https://a.b", "https://a.b/c d", "https://a.b/\n",
          "https://a.b/\x7f", "https://caf\xC3\xA9.fr", "httpsx://a.b", "ftp://a.b", ""}) {
        EXPECT_FALSE(isBrowserUrl(no)) << no;
    }
    EXPECT_TRUE(isBrowserUrl("https://a.b/" + std::string(2036, 'x')));
    EXPECT_FALSE(isBrowserUrl("https://a.b/" + std::string(2037, 'x')));
}

TEST(HostCalls, OneLinePerCallWithWhatWasDoneAboutAddresses) {
    HostCalls printing({});
    EXPECT_EQ(printing.line("com/quillmoth/lunetta/Lunetta", "showChartBoostInterstital", "quit"),
              "host: com/quillmoth/lunetta/Lunetta showChartBoostInterstital \"quit\"");
    EXPECT_EQ(printing.line(kActivity, "openURL", "https://a.b"),
              std::string("host: ") + kActivity + " openURL \"https://a.b\"");

    HostCalls opening({.openUrls = true});
    EXPECT_EQ(
        opening.line(kActivity, "openURL", "https://a.b"),
        std::string("host: ") + kActivity + " openURL \"https://a.b\" (opening in the browser)");
    EXPECT_EQ(opening.line(kActivity, "openURL", "market://details?id=x"),
              std::string("host: ") + kActivity +
                  " openURL \"market://details?id=x\" (not opened: only http and https addresses "
                  "open)");
    // Only openURL opens anything.
    EXPECT_EQ(opening.line("com/quillmoth/lunetta/Lunetta", "setAdmobBannerVisibility", "true"),
              "host: com/quillmoth/lunetta/Lunetta setAdmobBannerVisibility \"true\"");
}

// A stand-in for xdg-open that writes its arguments, one a line, to a file.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char tmpl[] = "/tmp/lunetta-browser-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        opener = dir / "opener";
        record = dir / "args";
        // The script writes to a .part file and renames it, so the record is complete as soon as
        // it exists.
        std::ofstream(opener)
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
            << record.string() << ".part' && mv '" << record.string() << ".part' '"
            << record.string() << "'\n";
        ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stand-in's record once it has finished, or "" after a minute (a
    // busy machine may take seconds to start a shell).
    std::string recorded(HostCalls& calls) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // reap() stands first so that it runs on every round and collects the child; the record
        // must exist as well.
        while ((calls.reap() > 0 || !fs::exists(record)) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir, opener, record;
};

TEST_F(BrowserTest, TheAddressIsOneArgumentAndNoShellReadsIt) {
    HostCalls calls({.openUrls = true, .opener = opener.string()});
    // Read by a shell, this would run touch and create "pwned"; ${IFS} stands in for the space
    // that isBrowserUrl refuses.
    const std::string url =
        "https://x.org/a;touch${IFS}" + (dir / "pwned").string() + ";$(touch%20z)&`id`|'\"";
    ASSERT_TRUE(isBrowserUrl(url));
    calls.handle(kActivity, "openURL", url);
    // The leading 1 is the script's argument count: the address was not split.
    EXPECT_EQ(recorded(calls), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_EQ(calls.reap(), 0u);
}

TEST_F(BrowserTest, NothingOpensWithoutTheOptionOrForStoreAddresses) {
    HostCalls off({.openUrls = false, .opener = opener.string()});
    off.handle(kActivity, "openURL", "https://a.b");
    HostCalls on({.openUrls = true, .opener = opener.string()});
    on.handle(kActivity, "openURL", "market://details?id=com.quillmoth.lunetta");
    // A valid web address, but the method is not openURL.
    on.handle("com/quillmoth/lunetta/Lunetta", "showChartBoostInterstital", "https://a.b");
    EXPECT_EQ(off.reap(), 0u);
    EXPECT_EQ(on.reap(), 0u);
    // Gives an opener started by mistake time to leave its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(BrowserTest, AnOpenerThatCannotRunIsAFailure) {
    HostCalls calls({.openUrls = true, .opener = (dir / "no-such-opener").string()});
    std::string why;
    EXPECT_FALSE(calls.openInBrowser("https://a.b", &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    EXPECT_EQ(calls.reap(), 0u);  // the failed child was collected
}

}  // namespace
