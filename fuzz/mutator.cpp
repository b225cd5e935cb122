#include "fuzz/mutator.h"

#include <cctype>

namespace fuzz {

namespace {

// splitmix64: small, fast and the same everywhere.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n ? size_t(next() % n) : 0; }
};

const char* const kExtremes[] = {
    "1e400", "-1e400", "nan",        "-nan",        "inf",    "-0",
    "3e9",   "-3e9",   "2147483648", "-2147483649", "1e-400", "0",
    "-1",    "1e308",  "4294967296", "0.5",         "1e9",    "9999999999999999999999"};
const char* const kBytes[] = {"{",  "}", "[",  "]",  "\"", ",", ":", "<", ">", "/", "&",
                              "\n", " ", "\0", "\\", "#",  ".", "@", "*", "e", "-"};

bool numberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
           c == '-' || c == '+';
}

// Replaces one number token (a run of digits with its sign, point and exponent).
void replaceNumber(std::string& s, Rng& rng) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i])) && (i == 0 || !numberChar(s[i - 1])))
            starts.push_back(i);
    if (starts.empty()) return;
    size_t b = starts[rng.below(starts.size())];
    if (b > 0 && (s[b - 1] == '-' || s[b - 1] == '+' || s[b - 1] == '.')) --b;
    size_t e = b;
    while (e < s.size() && numberChar(s[e]))
        ++e;
    s.replace(b, e - b, kExtremes[rng.below(std::size(kExtremes))]);
}

void mutateOnce(std::string& s, const std::vector<std::string>& seeds, Rng& rng) {
    switch (rng.below(7)) {
    case 0: // flip a bit
        if (!s.empty()) s[rng.below(s.size())] ^= char(1u << rng.below(8));
        break;
    case 1: { // insert a byte: a structural one or any
        size_t at = rng.below(s.size() + 1);
        if (rng.below(2)) {
            const char* b = kBytes[rng.below(std::size(kBytes))];
            s.insert(at, 1, *b);
        } else {
            s.insert(at, 1, char(rng.below(256)));
        }
        break;
    }
    case 2: { // delete a few bytes
        if (s.empty()) break;
        size_t at = rng.below(s.size());
        s.erase(at, 1 + rng.below(std::min<size_t>(16, s.size() - at)));
        break;
    }
    case 3: { // copy a chunk elsewhere, many times at most a little
        if (s.empty()) break;
        size_t from = rng.below(s.size());
        size_t len = 1 + rng.below(std::min<size_t>(64, s.size() - from));
        std::string chunk = s.substr(from, len);
        size_t times = 1 + rng.below(rng.below(4) ? 2 : 64);
        std::string rep;
        for (size_t i = 0; i < times; ++i)
            rep += chunk;
        s.insert(rng.below(s.size() + 1), rep);
        break;
    }
    case 4: { // splice: this one's head, another seed's tail
        const std::string& other = seeds[rng.below(seeds.size())];
        s = s.substr(0, rng.below(s.size() + 1)) + other.substr(rng.below(other.size() + 1));
        break;
    }
    default: // numbers replaced by extremes, the commonest fault of hand-written readers
        replaceNumber(s, rng);
        break;
    }
}

} // namespace

std::string Mutator::mutation(uint64_t k) const {
    Rng rng{k * 0x2545f4914f6cdd1dull + 1};
    std::string s = seeds_[rng.below(seeds_.size())];
    for (size_t n = 1 + rng.below(4); n > 0; --n)
        mutateOnce(s, seeds_, rng);
    return s;
}

} // namespace fuzz
