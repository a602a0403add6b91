// The property-list reader: every value kind, dictionary order and repeated
// keys, numbers, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "eng/PropertyList.h"

using eng::parsePropertyList;
using eng::PlistValue;
using Kind = eng::PlistValue::Kind;

namespace {

// Depth counts the integer itself, so the loop adds one array fewer than asked: depth 1 gives the
// bare integer and depth 3 gives two arrays around it.
std::string nested(int depth) {
    std::string s = "<integer>1</integer>";
    for (int i = 0; i < depth - 1; ++i)
        s = "<array>" + s + "</array>";
    return s;
}

TEST(PropertyListTest, ReadsEveryKindInFileOrder) {
    // The XML declaration must be the very first characters, so the raw string opens straight onto
    // it. The key "count" appears twice on purpose, with -12 and later 7.
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>a &amp; b &#65;<![CDATA[<raw>]]></string>
    <key>count</key><integer>-12</integer>
    <key>ratio</key><real>2.5e-1</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>blob</key><data>AAEC</data>
    <key>list</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict></array>
    <key>count</key><integer>7</integer>
</dict>
</plist>)";
    std::string why;
    const auto root = parsePropertyList(text, &why);
    ASSERT_TRUE(root) << why;
    ASSERT_TRUE(root->isDictionary());
    std::vector<std::string> keys;
    // Walking the entries shows both "count" pairs in their places, nine keys in all, whereas
    // find() below gives a single value for a key.
    for (const auto& [k, v] : root->entries())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "count", "ratio", "on", "off", "when", "blob",
                                              "list", "count"}));
    // Three spellings join into one text: &amp; becomes an ampersand, &#65; becomes A, and the
    // CDATA section keeps its angle brackets as plain characters.
    EXPECT_EQ(root->find("name")->text(), "a & b A<raw>");
    EXPECT_EQ(root->find("count")->number(), 7.0) << "a key twice: the last";
    EXPECT_EQ(root->find("ratio")->number(), 0.25);
    EXPECT_EQ(root->find("on")->number(), 1.0);
    EXPECT_EQ(root->find("off")->kind(), Kind::Boolean);
    EXPECT_EQ(root->find("when")->kind(), Kind::Date);
    // Data keeps its encoded text as written, and it has no number, so the optional below is
    // empty.
    EXPECT_EQ(root->find("blob")->text(), "AAEC");
    EXPECT_FALSE(root->find("blob")->number());
    const PlistValue* list = root->find("list");
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->items().size(), 2u);
    EXPECT_EQ(list->items()[1].find("k")->text(), "v");
    // A missing key gives a null pointer, which callers must test before they dereference it.
    EXPECT_EQ(root->find("absent"), nullptr);
}

TEST(PropertyListTest, NumbersFromText) {
    // An empty want means the text is not a number for that kind. Outer blanks and a leading plus
    // are accepted and a String converts too, but an Array has no number even when its text is
    // "1". 1e999 is refused because it overflows a double.
    struct Case {
        Kind kind;
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {Kind::Integer, "42", 42},           {Kind::Integer, " +3 \n", 3},
        {Kind::Real, "-1.5e3", -1500},       {Kind::String, "0.5", 0.5},
        {Kind::Real, "", std::nullopt},      {Kind::Real, "1,5", std::nullopt},
        {Kind::Real, "nan", std::nullopt},   {Kind::Real, "-inf", std::nullopt},
        {Kind::Real, "1e999", std::nullopt}, {Kind::Integer, "0x10", std::nullopt},
        {Kind::Array, "1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlistValue(c.kind, c.text).number(), c.want) << "\"" << c.text << "\"";
}

TEST(PropertyListTest, ABareValueIsARootToo) {
    const auto root = parsePropertyList("<dict><key>a</key><integer>1</integer></dict>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->find("a")->number(), 1.0);
}

TEST(PropertyListTest, RefusesWhatIsNotAPropertyList) {
    // One byte past the limit. Blanks alone are not XML either, so expecting "too large" pins down
    // which reason is reported.
    const std::string big(eng::kMaxPropertyListBytes + 1, ' ');
    struct Case {
        std::string text;
        const char* why;  // the start of the reason
    } cases[] = {
        {"", "not XML"},
        {"plain words", "not XML"},
        {"<plist><dict>", "not XML"},
        {"<plist/>", "empty <plist>"},
        {"<plist><dict/><array/></plist>", "more than one value"},
        {"<plist><thing/></plist>", "unknown element"},
        {"<dict><key>a</key></dict>", "key \"a\" has no value"},
        {"<dict><string>a</string></dict>", "<string> where a <key> belongs"},
        {"<dict><key>a</key><integer><b/></integer></dict>", "markup inside"},
        {"<plist>" + nested(eng::kMaxPropertyListDepth + 1) + "</plist>", "too deep"},
        {big, "too large"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(parsePropertyList(c.text, &why)) << c.text.substr(0, 60);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the reason begins with the expected words.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
    // Together with the refused case one level deeper, this fixes the exact limit, and shows that
    // the <plist> wrapper does not count as a level.
    EXPECT_TRUE(parsePropertyList("<plist>" + nested(eng::kMaxPropertyListDepth) + "</plist>"))
        << "the deepest allowed";
}

}  // namespace
