// The key-script grammar of the headless display: which bytes each token gives, and
// that every malformed script is refused with the token and its position.

#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

namespace {

KeyScriptItem k(int byte) {
    KeyScriptItem item;
    item.key = static_cast<uint8_t>(byte);
    return item;
}

KeyScriptItem shot(std::string path) {
    KeyScriptItem item;
    item.shot = true;
    item.path = std::move(path);
    return item;
}

std::string shown(const std::vector<KeyScriptItem> &items) {
    std::string s;
    for (const KeyScriptItem &i : items)
        s += i.shot ? "[shot " + i.path + "]" : "[" + std::to_string(i.key) + "]";
    return s;
}

struct GoodCase {
    const char *script;
    std::vector<KeyScriptItem> items;
};

TEST(KeyScript, GoodScripts) {
    const GoodCase cases[] = {
        {"", {}},
        {"aZ9 ~", {k('a'), k('Z'), k('9'), k(' '), k('~')}},
        {">", {k('>')}},
        {"<Enter><Esc><Bksp><Tab>", {k(13), k(27), k(8), k(9)}},
        {"<Left><Right><Up><Down>", {k(0), k(75), k(0), k(77), k(0), k(72), k(0), k(80)}},
        {"<Home><End><PgUp><PgDn><Ins><Del>",
         {k(0), k(71), k(0), k(79), k(0), k(73), k(0), k(81), k(0), k(82), k(0), k(83)}},
        {"<F1><F2><F3><F4><F5><F6><F7><F8><F9><F10>",
         {k(0), k(59), k(0), k(60), k(0), k(61), k(0), k(62), k(0), k(63),
          k(0), k(64), k(0), k(65), k(0), k(66), k(0), k(67), k(0), k(68)}},
        {"<x00><x41><xff><xFF><x7f>", {k(0), k(0x41), k(255), k(255), k(127)}},
        {"<lt>Enter>", {k('<'), k('E'), k('n'), k('t'), k('e'), k('r'), k('>')}},
        // Line ends only lay the script out; they are no keys.
        {"a\r\nb\nc\rd\n", {k('a'), k('b'), k('c'), k('d')}},
        {"Z<shot out/a b.png>x", {k('Z'), shot("out/a b.png"), k('x')}},
        {"<shot s.png><shot t.png>", {shot("s.png"), shot("t.png")}},
    };
    for (const GoodCase &c : cases) {
        std::vector<KeyScriptItem> items;
        KeyScriptError error;
        EXPECT_TRUE(parse_key_script(c.script, items, error))
            << "script " << c.script << ": " << describe_key_script_error(error);
        EXPECT_EQ(shown(items), shown(c.items)) << "script " << c.script;
    }
}

struct BadCase {
    std::string script;
    std::string token;
    int line, column;
};

TEST(KeyScript, BadScriptsNameTokenAndPosition) {
    const BadCase cases[] = {
        {"ab<Foo>", "<Foo>", 1, 3},
        {"<enter>", "<enter>", 1, 1}, // names are case-sensitive
        {"<Enter >", "<Enter >", 1, 1},
        {"<>", "<>", 1, 1},
        {"<F11>", "<F11>", 1, 1},
        {"<x4>", "<x4>", 1, 1}, // exactly two hex digits
        {"<x123>", "<x123>", 1, 1},
        {"<xG0>", "<xG0>", 1, 1},
        {"<shot >", "<shot >", 1, 1}, // a screenshot needs a path
        {"<shot>", "<shot>", 1, 1},
        {"ab\r\ncd<Enter", "<Enter", 2, 3}, // no closing >
        {"<Ent\ner>", "<Ent", 1, 1},        // a token does not run over a line end
        {"x\ny\tz", "0x09", 2, 2},          // control bytes are no keys
        {"\n\n  \x80", "0x80", 3, 3},
        {"<Esc><Bad>", "<Bad>", 1, 6},
        {std::string("a\0b", 3), "0x00", 1, 2},
    };
    for (const BadCase &c : cases) {
        std::vector<KeyScriptItem> items;
        KeyScriptError error;
        EXPECT_FALSE(parse_key_script(c.script, items, error)) << "script " << c.script;
        EXPECT_EQ(error.token, c.token) << "script " << c.script;
        EXPECT_EQ(error.line, c.line) << "script " << c.script;
        EXPECT_EQ(error.column, c.column) << "script " << c.script;
    }
}

TEST(KeyScript, MessageIsOneLineNamingTokenAndPosition) {
    std::vector<KeyScriptItem> items;
    KeyScriptError error;
    ASSERT_FALSE(parse_key_script("ab\n<Foo\x01>", items, error));
    std::string message = describe_key_script_error(error);
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_EQ(message.find('\x01'), std::string::npos) << message;
    EXPECT_NE(message.find("<Foo\\x01>"), std::string::npos) << message;
    EXPECT_NE(message.find("line 2, column 1"), std::string::npos) << message;
}

} // namespace
