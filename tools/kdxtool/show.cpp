// The search itself is the program's own (FILTER_ZOEK, ZOEK_BINAIR over TORFILE): only
// the windows around it are left out, so the keys, the order in which they are tried
// and the records read are the same as at the code prompt.
#include "show.h"

#include "cp437.h"

#include "applications/toepas.h"
#include "db/search.h"
#include "db/tor.h"

#include <iostream>
#include <vector>

namespace {

std::string utf8(std::string_view cp437) {
    return cp437_to_utf8(cp437);
}

// The typed line as the line input delivers it: only the characters a key can give
// (32 to 126) arrive, letters in upper case.
STRING as_typed(const std::string &code) {
    STRING line;
    for (char c : code) {
        auto b = static_cast<uint8_t>(c);
        if (b < 32 || b > 126) continue;
        line += (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : c;
    }
    return line;
}

void fill_to_key(STRING &s) {
    while (s.length() < V_TOR) s += ' ';
}

template <int N> std::string cut(const STR<N> &value) {
    STR<N> bare = value;
    REAL_LEN(bare, static_cast<int16_t>(bare.length()));
    return bare.str();
}

// The sixteen lines of the record sheet: labels, whole or cut values, units.
std::vector<std::string> sheet_lines(const TOR &r) {
    return {
        "",
        "Transistor :" + r.TOR.str(),
        "Type       :" + r.TYP.str(),
        "Aansluiting:" + r.AANSL.str(),
        "",
        "Vcb max.   :" + cut(r.VCB) + " V",
        "Vce max.   :" + cut(r.VCE) + " V",
        "Veb max.   :" + cut(r.VEB) + " V",
        "",
        "Ic max.    :" + cut(r.ICM) + " A",
        "P tot.     :" + cut(r.PTOT) + " W",
        "Hfe        :" + cut(r.HFE) + " MN",
        "Hfe bias   :" + cut(r.HFEB) + " A",
        "",
        "1e Verv.   :" + r.VV1.str(),
        "2e Verv.   :" + r.VV2.str(),
    };
}

// The lines of the application list for the record's USE field, cut as the program cuts it.
std::vector<std::string> area_lines(const TOR &r) {
    STRING use(cut(r.USE));
    if (use == "*" || use.empty()) return {GEEN_TOEPASSINGEN};
    std::vector<std::string> lines;
    int16_t pos = 1;
    STRING piece;
    while (pos != 0) {
        SPLIT(use, pos, piece);
        int16_t entry = TOEPAS_ENTRY(piece);
        lines.push_back(entry != 0 ? GEBTEXT[entry].str() : std::string(GEEN_TOEPASSINGEN));
    }
    return lines;
}

} // namespace

int show_code(const std::string &path, const std::string &code) {
    ASSIGN(TORFILE, path);
    RESET(TORFILE, sizeof(TOR));
    if (IORESULT() != 0) {
        std::cerr << "kdxtool: cannot open " << path << '\n';
        return SHOW_CANNOT;
    }
    if (FILESIZE(TORFILE) != TOR_RECORDS) {
        std::cerr << "kdxtool: " << path << " has " << FILESIZE(TORFILE)
                  << " records; the program refuses any count but " << TOR_RECORDS << '\n';
        return SHOW_CANNOT;
    }
    FS = static_cast<int16_t>(FILESIZE(TORFILE));
    INIT_TOEPAS();

    ZOEK = as_typed(code);
    if (ZOEK.empty()) {
        std::cout << "empty code: the program makes no search\n";
        return SHOW_NOT_FOUND;
    }
    ZOEKORIG = ZOEK;
    fill_to_key(ZOEKORIG);
    FILTER_ZOEK(ZOEK);
    fill_to_key(ZOEK);
    std::cout << "keys: \"" << utf8(ZOEK) << "\" then \"" << utf8(ZOEKORIG) << "\"\n";

    TOR rec{};
    ZOEK_BINAIR(ZOEK, rec);
    const STRING *matched = &ZOEK;
    if (!FOUND) {
        ZOEK_BINAIR(ZOEKORIG, rec);
        matched = &ZOEKORIG;
    }
    if (!FOUND) {
        std::cout << "Transistor niet in database gevonden...\n";
        return SHOW_NOT_FOUND;
    }
    std::cout << "found with \"" << utf8(*matched) << "\"\n";
    for (const std::string &line : sheet_lines(rec)) std::cout << utf8(line) << '\n';
    std::cout << "\nToepassingsgebieden\n";
    for (const std::string &line : area_lines(rec)) std::cout << utf8(line) << '\n';
    return SHOW_FOUND;
}
