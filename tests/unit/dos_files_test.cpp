// Whole-file replacement (exact content, and the old file intact on failure) and the
// directory look-up that tells a missing configuration file from a present one.

#include "platform/dos.h"

#include "support/kelmora_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> entries(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = ::opendir(path.c_str())) {
        while (dirent *e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, WritesExactlyTheBytes) {
    struct Case {
        const char *name;
        std::string old_bytes; // empty: no old file
        std::string new_bytes;
    } cases[] = {
        {"new file", "", "/VGA"},
        {"longer old file leaves nothing behind", "/HER and more text", "/EGA"},
        {"binary bytes", "x", std::string("a\0\r\n\x1a\xff", 6)},
        {"empty content", "old", ""},
    };
    for (const Case &c : cases) {
        TempDir dir;
        if (!c.old_bytes.empty()) dir.write("kelmora.cfg", c.old_bytes);
        EXPECT_TRUE(REPLACE_FILE(dir.file("kelmora.cfg"), c.new_bytes)) << c.name;
        EXPECT_EQ(dir.read("kelmora.cfg"), c.new_bytes) << c.name;
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kelmora.cfg"}) << c.name;
    }
}

TEST(ReplaceFile, KeepsThePermissionsOfTheOldFile) {
    TempDir dir;
    dir.write("f", "old");
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0640), 0);
    ASSERT_TRUE(REPLACE_FILE(dir.file("f"), "new"));
    struct stat st;
    ASSERT_EQ(::stat(dir.file("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, FailureLeavesTheOldFileAsItWas) {
    TempDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    // A name so long that no temporary name beside it can be made.
    std::string long_name(250, 'L');
    dir.write(long_name, "old");
    dir.write("sub/inner", "kept");
    struct Case {
        const char *name;
        std::string path;
    } cases[] = {
        {"no room for the temporary name", dir.file(long_name)},
        {"a directory", dir.file("sub")},
        {"missing folder", dir.file("none/f")},
        {"NUL inside", dir.file("f") + std::string("\0", 1)},
        {"empty name", ""},
    };
    for (const Case &c : cases) EXPECT_FALSE(REPLACE_FILE(c.path, "new")) << c.name;
    EXPECT_EQ(dir.read(long_name), "old");
    EXPECT_EQ(dir.read("sub/inner"), "kept");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{long_name, "sub"}));
}

TEST(FindFirst, FindsAnyEntryOrReports18) {
    TempDir dir;
    dir.write("kelmora.cfg", "/VGA");
    ::mkdir(dir.file("sub").c_str(), 0755);
    struct Case {
        const char *name;
        std::string path;
        uint8_t attr;
        int16_t doserror;
        uint8_t found_attr;
        int32_t size;
    } cases[] = {
        {"file", dir.file("kelmora.cfg"), ANYFILE, 0, 0x20, 4},
        {"file, plain attribute", dir.file("kelmora.cfg"), 0, 0, 0x20, 4},
        {"directory counts with ANYFILE", dir.file("sub"), ANYFILE, 0, 0x10, -1},
        {"directory needs its attribute", dir.file("sub"), 0, 18, 0, 0},
        {"absent", dir.file("absent.cfg"), ANYFILE, 18, 0, 0},
        {"absent inside a folder", dir.file("sub/x"), ANYFILE, 18, 0, 0},
        {"a file as folder", dir.file("kelmora.cfg/x"), ANYFILE, 3, 0, 0},
        {"empty", "", ANYFILE, 3, 0, 0},
        {"NUL inside", dir.file("kelmora.cfg") + std::string("\0", 1), ANYFILE, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SEARCHREC s{};
        DOSERROR = -1;
        FINDFIRST(c.path, c.attr, s);
        EXPECT_EQ(DOSERROR, c.doserror) << c.name;
        if (c.doserror != 0) continue;
        EXPECT_EQ(s.ATTR & 0x30, c.found_attr) << c.name;
        if (c.size >= 0) {
            EXPECT_EQ(s.SIZE, c.size) << c.name;
        }
    }
    SEARCHREC s{};
    FINDFIRST(dir.file("kelmora.cfg"), ANYFILE, s);
    EXPECT_EQ(s.NAME.str(), "kelmora.cfg");
}

} // namespace
