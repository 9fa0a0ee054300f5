// Database files as the tool sees them: the thirteen fields of a record, source rows,
// turning rows into the stored, sorted and scrambled file, and reading a file back.
#pragma once

#include "db/tor.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int FIELD_COUNT = 13;
constexpr size_t RECORD_BYTES = sizeof(TOR);

struct field_info {
    const char *name;
    int capacity;
    int offset; // of the length byte within the record
};
extern const std::array<field_info, FIELD_COUNT> FIELDS;
constexpr int FIELD_TOR = 0, FIELD_VV1 = 10, FIELD_VV2 = 11, FIELD_USE = 12;

using raw_record = std::array<uint8_t, RECORD_BYTES>;

// One row of a source table: its line and the thirteen values, in field order.
struct source_row {
    int line = 0;
    std::array<std::string, FIELD_COUNT> values; // UTF-8, as in the table
};

struct problem {
    int line = 0; // 0 when the problem belongs to no single line
    std::string reason;
};

// Reads a source table: a header row naming the thirteen fields (other columns are
// ignored) and one row per transistor.
bool read_source(std::string_view csv_text, std::vector<source_row> &rows,
                 std::vector<problem> &problems);

// Turns the rows into the 24500 stored records in key order, filler records first.
// Returns false, with every problem found, when any row cannot be stored.
bool build_records(const std::vector<source_row> &rows, std::vector<raw_record> &records,
                   std::vector<problem> &problems);

// Writes BYTES to PATH through a temporary file beside it and a rename, so that PATH is
// either the old file or the whole new one.
bool write_file_atomically(const std::string &path, std::string_view bytes, std::string &error);

// A record's field as stored: the length byte and the characters within it (at most the
// capacity), unscrambled for fields 2 to 13 when PLAIN is set.
uint8_t stored_length(const raw_record &r, int field);
std::string field_bytes(const raw_record &r, int field, bool plain);
bool is_filler(const raw_record &r);

// The whole file; false when it cannot be read.
bool read_file(const std::string &path, std::string &bytes, std::string &error);

// The file's problems: size and record count, key order, duplicate keys, length bytes
// beyond capacity, keys that cannot be found, equivalents that do not resolve.
std::vector<std::string> check_database(std::string_view bytes);

// The records, plain and without filler, as a source table that builds the same file.
std::string dump_database(std::string_view bytes);
