// Fuzzes the database tool's reading: any bytes as a source table (read, checked and,
// when they build, dumped and built again, which must give the same file), and any bytes
// as a database file (checked and dumped). The tool's sources are compiled in directly:
// the tool is an executable, not a library.
#include "../../tools/kdxtool/cp437.cpp"
#include "../../tools/kdxtool/csv.cpp"
#include "../../tools/kdxtool/kdx.cpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool build(std::string_view csv, std::string &bytes) {
    std::vector<source_row> rows;
    std::vector<problem> problems;
    std::vector<raw_record> records;
    if (!read_source(csv, rows, problems) || !build_records(rows, records, problems)) return false;
    if (records.size() != static_cast<size_t>(TOR_RECORDS)) std::abort();
    bytes.clear();
    for (const raw_record &r : records)
        bytes.append(reinterpret_cast<const char *>(r.data()), r.size());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] & 1) {
        check_database(input);
        dump_database(input);
        return 0;
    }
    std::string first, second;
    if (!build(input, first)) return 0;
    if (!build(dump_database(first), second) || second != first) std::abort();
    return 0;
}
