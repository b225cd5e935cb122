// Repeatable mutations of a set of seed inputs for the standalone fuzz driver: bit flips,
// byte insertions and deletions, copied chunks, splices of two seeds, and number tokens
// replaced by extremes (overflowing, non-finite, negative zero, past the range of int).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class Mutator {
  public:
    explicit Mutator(std::vector<std::string> seeds) : seeds_(std::move(seeds)) {}
    // Mutation number k: the same k gives the same bytes on every run.
    std::string mutation(uint64_t k) const;

  private:
    std::vector<std::string> seeds_;
};

} // namespace fuzz
