// Equivalents by rule: a substitute must be able to take the original's place in the
// same socket, so it has the same polarity and pin connections and at least the
// original's voltage, current and power. Ties go to the ratings nearest the original,
// so that a near twin is offered before an oversized part.
#include "equivalents.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int FIELD_TYP = 1, FIELD_AANSL = 2, FIELD_VCE = 4, FIELD_ICM = 6, FIELD_PTOT = 7;
constexpr size_t MAX_EQUIVALENT_CHARS = V_VV1;

std::string upper_trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(' ');
    std::string out = s.substr(a, b - a + 1);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A plain decimal rating ("15", "0.625", ".5"); anything else is unknown. Zero is
// unknown too: no ratio can be taken against it.
std::optional<double> rating(const std::string &text) {
    std::string s = upper_trimmed(text);
    if (s.empty() || s.size() > 16) return std::nullopt;
    bool digit = false, point = false;
    double value = 0, scale = 1;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (point) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit || value <= 0) return std::nullopt;
    return value;
}

struct part {
    size_t row;
    std::string code;
    double vce, icm, ptot;
};

} // namespace

void choose_equivalents(std::vector<source_row> &rows) {
    // Parts with all three ratings known, grouped by polarity and pin connections.
    std::map<std::pair<std::string, std::string>, std::vector<part>> groups;
    std::vector<std::optional<part>> rated(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto &v = rows[i].values;
        std::string typ = upper_trimmed(v[FIELD_TYP]);
        std::optional<double> vce = rating(v[FIELD_VCE]), icm = rating(v[FIELD_ICM]),
                              ptot = rating(v[FIELD_PTOT]);
        if (typ.empty() || typ == "?" || !vce || !icm || !ptot) continue;
        rated[i] = part{i, upper_trimmed(v[FIELD_TOR]), *vce, *icm, *ptot};
        groups[{typ, upper_trimmed(v[FIELD_AANSL])}].push_back(*rated[i]);
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        auto &v = rows[i].values;
        std::string &vv1 = v[FIELD_VV1], &vv2 = v[FIELD_VV2];
        bool want1 = upper_trimmed(vv1).empty(), want2 = upper_trimmed(vv2).empty();
        if (!want1 && !want2) continue;

        std::vector<std::pair<double, std::string>> ranked;
        if (rated[i]) {
            const part &o = *rated[i];
            const auto &group =
                groups[{upper_trimmed(v[FIELD_TYP]), upper_trimmed(v[FIELD_AANSL])}];
            for (const part &c : group) {
                if (c.row == i || c.code == o.code || c.code.size() > MAX_EQUIVALENT_CHARS)
                    continue;
                if (c.vce < o.vce || c.icm < o.icm || c.ptot < o.ptot) continue;
                ranked.emplace_back(c.vce / o.vce + c.icm / o.icm + c.ptot / o.ptot, c.code);
            }
            // Byte-wise code order breaks ties, the key order of the database file.
            std::sort(ranked.begin(), ranked.end());
        }

        auto next = [&](const std::string &other) {
            for (const auto &r : ranked)
                if (r.second != other) return r.second;
            return std::string("*");
        };
        if (want1) vv1 = next(upper_trimmed(vv2));
        if (want2) vv2 = next(upper_trimmed(vv1));
    }
}
