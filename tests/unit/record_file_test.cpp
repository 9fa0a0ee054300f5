// Record files read by number: the count taken at open (whole records only), records
// read where they stand, and a short read always reported, also when the file shrank
// after it was opened.

#include "platform/dos.h"

#include "support/kelmora_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Record n of the test files is filled with the byte 'a' + n.
std::string records(int count, int recsize, int extra = 0) {
    std::string s;
    for (int n = 0; n < count; ++n)
        s.append(static_cast<size_t>(recsize), static_cast<char>('a' + n));
    s.append(static_cast<size_t>(extra), 'z');
    return s;
}

TEST(RecordFile, FilesizeCountsWholeRecords) {
    struct Case {
        long long size_bytes;
        uint16_t recsize;
        int32_t records;
    } cases[] = {
        {0, 100, 0},           {99, 100, 0},          {100, 100, 1},
        {250, 100, 2},         {2450000, 100, 24500}, {2450099, 100, 24500},
        {2449999, 100, 24499}, {2450100, 100, 24501}, {7, 1, 7},
    };
    TempDir dir;
    for (const Case &c : cases) {
        dir.write("f.kdx", "");
        ASSERT_EQ(::truncate(dir.file("f.kdx").c_str(), c.size_bytes), 0);
        RECFILE f;
        ASSIGN(f, dir.file("f.kdx"));
        RESET(f, c.recsize);
        ASSERT_EQ(IORESULT(), 0);
        EXPECT_EQ(FILESIZE(f), c.records) << c.size_bytes << " bytes";
        EXPECT_EQ(IORESULT(), 0);
        CLOSE(f);
    }
}

TEST(RecordFile, ReadsRecordsByNumber) {
    TempDir dir;
    dir.write("f.kdx", records(3, 100));
    RECFILE f;
    ASSIGN(f, dir.file("f.kdx"));
    RESET(f, 100);
    char rec[100];
    struct Step {
        int32_t seek; // -1: read on without positioning
        char filled_with;
    } steps[] = {{2, 'c'}, {0, 'a'}, {-1, 'b'}, {-1, 'c'}, {1, 'b'}};
    for (const Step &s : steps) {
        if (s.seek >= 0) {
            SEEK(f, s.seek);
            ASSERT_EQ(IORESULT(), 0);
        }
        std::memset(rec, 0, sizeof rec);
        READ_REC(f, rec);
        ASSERT_EQ(IORESULT(), 0) << "seek " << s.seek;
        EXPECT_EQ(std::string(rec, 100), std::string(100, s.filled_with)) << "seek " << s.seek;
    }
    CLOSE(f);
    EXPECT_EQ(IORESULT(), 0);
}

TEST(RecordFile, ShortReadAtTheEndIsAnError) {
    TempDir dir;
    dir.write("f.kdx", records(2, 100, 50));
    RECFILE f;
    ASSIGN(f, dir.file("f.kdx"));
    RESET(f, 100);
    EXPECT_EQ(FILESIZE(f), 2);
    char rec[100];
    std::memset(rec, 0, sizeof rec);
    SEEK(f, 2); // the partial record
    EXPECT_EQ(IORESULT(), 0);
    READ_REC(f, rec);
    EXPECT_EQ(IORESULT(), IO_READ_ERROR);
    EXPECT_EQ(std::string(rec, 50), std::string(50, 'z')); // what was there
    SEEK(f, 9);                                            // past the end: nothing at all
    READ_REC(f, rec);
    EXPECT_EQ(IORESULT(), IO_READ_ERROR);
    CLOSE(f);
}

TEST(RecordFile, FileShortenedAfterResetGivesReadError) {
    TempDir dir;
    dir.write("f.kdx", records(3, 100));
    RECFILE f;
    ASSIGN(f, dir.file("f.kdx"));
    RESET(f, 100);
    ASSERT_EQ(::truncate(dir.file("f.kdx").c_str(), 150), 0);
    EXPECT_EQ(FILESIZE(f), 3); // the count stays the one taken at open
    char rec[100];
    SEEK(f, 0);
    READ_REC(f, rec);
    EXPECT_EQ(IORESULT(), 0);
    READ_REC(f, rec); // record 1 is cut in half now
    EXPECT_EQ(IORESULT(), IO_READ_ERROR);
    SEEK(f, 2);
    READ_REC(f, rec);
    EXPECT_EQ(IORESULT(), IO_READ_ERROR);
    CLOSE(f);
}

TEST(RecordFile, Errors) {
    TempDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    struct Case {
        const char *name;
        std::string file;
        int16_t io;
    } cases[] = {
        {"missing", dir.file("TORREN.KDX"), IO_FILE_NOT_FOUND},
        {"a directory", dir.file("sub"), IO_ACCESS_DENIED},
        {"NUL inside", dir.file("sub") + std::string("\0", 1), IO_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        RECFILE f;
        ASSIGN(f, c.file);
        RESET(f, 100);
        EXPECT_EQ(IORESULT(), c.io) << c.name;
        // Nothing is open afterwards.
        EXPECT_EQ(FILESIZE(f), 0) << c.name;
        EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN) << c.name;
        SEEK(f, 0);
        EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN) << c.name;
        char rec[100];
        READ_REC(f, rec);
        EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN) << c.name;
        CLOSE(f);
        EXPECT_EQ(IORESULT(), IO_FILE_NOT_OPEN) << c.name;
    }

    dir.write("f.kdx", records(1, 100));
    RECFILE f;
    ASSIGN(f, dir.file("f.kdx"));
    RESET(f, 100);
    SEEK(f, -1);
    EXPECT_EQ(IORESULT(), IO_READ_ERROR);
    CLOSE(f);
}

} // namespace
