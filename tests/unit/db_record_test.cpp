// The record in stored and plain form: unscrambling with K, the length bytes (a length
// above the capacity never reaches past the field), and cutting a value at its first space.
#include "db/tor.h"

#include "support/kdx_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TOR stored(const KdxRow &row) {
    TOR rec;
    const std::string bytes = kdx_record(row);
    std::memcpy(&rec, bytes.data(), sizeof rec);
    return rec;
}

uint8_t scrambled(char c) {
    return static_cast<uint8_t>(static_cast<uint8_t>(c) + 77);
}

TEST(DecodeRec, RecordLayoutMatchesTheFormat) {
    struct Case {
        int field;
        size_t offset;
    } cases[] = {{1, 0},  {2, 11}, {3, 15},  {4, 18},  {5, 23},  {6, 28}, {7, 32},
                 {8, 39}, {9, 47}, {10, 56}, {11, 64}, {12, 73}, {13, 82}};
    TOR rec;
    const auto *base = reinterpret_cast<const char *>(&rec);
    const void *fields[13] = {&rec.TOR, &rec.TYP, &rec.AANSL, &rec.VCB, &rec.VCE,
                              &rec.VEB, &rec.ICM, &rec.PTOT,  &rec.HFE, &rec.HFEB,
                              &rec.VV1, &rec.VV2, &rec.USE};
    for (const Case &c : cases) {
        EXPECT_EQ(static_cast<const char *>(fields[c.field - 1]) - base,
                  static_cast<ptrdiff_t>(c.offset))
            << "field " << c.field;
        EXPECT_EQ(kdx_field_offset(c.field), c.offset) << "fixture field " << c.field;
    }
}

TEST(DecodeRec, TurnsEveryFieldButTheKeyIntoPlainForm) {
    KdxRow row{.TOR = "BC547B",
               .TYP = "NPN",
               .AANSL = "T2",
               .VCB = "50",
               .VCE = "45",
               .VEB = "6",
               .ICM = "0.1",
               .PTOT = "0.5",
               .HFE = "200-450",
               .HFEB = "2m",
               .VV1 = "BC237B",
               .VV2 = "*",
               .USE = "NF.RA.UN"};
    TOR rec = stored(row);
    EXPECT_EQ(rec.TOR, "BC547B    ") << "the key is stored plain";
    EXPECT_NE(rec.TYP, "NPN") << "the other fields are stored scrambled";
    DECODE_REC(rec);
    struct Case {
        const char *name;
        std::string got, want;
    } cases[] = {
        {"TOR", rec.TOR.str(), "BC547B    "},
        {"TYP", rec.TYP.str(), "NPN"},
        {"AANSL", rec.AANSL.str(), "T2"},
        {"VCB", rec.VCB.str(), "50  "},
        {"VCE", rec.VCE.str(), "45  "},
        {"VEB", rec.VEB.str(), "6  "},
        {"ICM", rec.ICM.str(), "0.1   "},
        {"PTOT", rec.PTOT.str(), "0.5    "},
        {"HFE", rec.HFE.str(), "200-450 "},
        {"HFEB", rec.HFEB.str(), "2m     "},
        {"VV1", rec.VV1.str(), "BC237B  "},
        {"VV2", rec.VV2.str(), "*       "},
        {"USE", rec.USE.str(), "NF.RA.UN         "},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(DecodeRec, SubtractsKModulo256) {
    struct Case {
        uint8_t stored, plain;
    } cases[] = {
        {77, 0}, {78, 1}, {0, 179}, {76, 255}, {255, 178}, {0x9B, 'N'}, {0x6D, ' '},
    };
    for (const Case &c : cases) {
        TOR rec;
        rec.TYP.LEN = 1;
        rec.TYP.CH[0] = static_cast<char>(c.stored);
        DECODE_REC(rec);
        EXPECT_EQ(static_cast<uint8_t>(rec.TYP.CH[0]), c.plain) << "stored " << int(c.stored);
    }
}

TEST(DecodeRec, LeavesBytesAfterTheStoredLengthAlone) {
    TOR rec;
    rec.VCB.LEN = 2;
    rec.VCB.CH[0] = static_cast<char>(scrambled('1'));
    rec.VCB.CH[1] = static_cast<char>(scrambled('2'));
    rec.VCB.CH[2] = 'X';
    rec.VCB.CH[3] = 'Y';
    rec.VEB.LEN = 0;
    rec.VEB.CH[0] = 'Z';
    DECODE_REC(rec);
    EXPECT_EQ(rec.VCB, "12");
    EXPECT_EQ(rec.VCB.CH[2], 'X');
    EXPECT_EQ(rec.VCB.CH[3], 'Y');
    EXPECT_TRUE(rec.VEB.empty()) << "a field of length 0 stays empty";
    EXPECT_EQ(rec.VEB.CH[0], 'Z');
}

// A length byte above the capacity lies outside the format: the field is taken cut to its
// capacity, and the fields after it are untouched by its unscrambling.
TEST(DecodeRec, LengthAboveCapacityIsCutToTheCapacity) {
    KdxRow row{.TOR = "2N3055", .TYP = "NPN", .AANSL = "T3", .USE = "E.L"};
    struct Case {
        size_t length_offset; // the field's length byte
        uint8_t length;
    } cases[] = {{0, 11}, {0, 255}, {11, 4}, {11, 200}, {15, 3}, {82, 18}, {82, 255}};
    for (const Case &c : cases) {
        std::string bytes = kdx_record(row);
        bytes[c.length_offset] = static_cast<char>(c.length);
        TOR rec;
        std::memcpy(&rec, bytes.data(), sizeof rec);
        DECODE_REC(rec);
        SCOPED_TRACE(testing::Message() << "length byte at " << c.length_offset);
        EXPECT_EQ(rec.TOR, "2N3055    ");
        EXPECT_EQ(rec.TYP, "NPN");
        EXPECT_EQ(rec.AANSL, "T3");
        EXPECT_EQ(rec.VCB, "40  ");
        EXPECT_EQ(rec.USE, "E.L              ");
        EXPECT_LE(static_cast<int>(rec.TOR.LEN), V_TOR);
        EXPECT_LE(static_cast<int>(rec.TYP.LEN), V_TYP);
        EXPECT_LE(static_cast<int>(rec.AANSL.LEN), V_AANSL);
        EXPECT_LE(static_cast<int>(rec.USE.LEN), V_USE);
    }
}

TEST(RealLen, CutsAtTheFirstSpace) {
    struct Case {
        const char *text;
        int16_t n; // -1: the text's own length, as every caller passes
        const char *want;
    } cases[] = {
        {"BC547     ", -1, "BC547"},
        {"BC547", -1, "BC547"},
        {" 12", -1, ""},
        {"", -1, ""},
        {"1 2", -1, "1"},
        {"*       ", -1, "*"},
        {"A  B", -1, "A"},
        {"AB CD", 2, "AB CD"},
        {"AB CD", 3, "AB"},
        {"AB CD", 0, "AB CD"},
        {"AB CD", -5, "AB CD"},
        {"          ", -1, ""},
        {"NPN", 200, "NPN"},
    };
    for (const Case &c : cases) {
        STR<10> s(c.text);
        REAL_LEN(s, c.n == -1 ? static_cast<int16_t>(s.length()) : c.n);
        EXPECT_EQ(s, c.want) << "'" << c.text << "' n=" << c.n;
    }
}

} // namespace
