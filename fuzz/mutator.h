#pragma once
// Mutations of JSON documents for the fuzz runner: byte-level edits (flips, cuts, copies,
// splices) and edits of the parsed tree (a value swapped for a hostile one: numbers past a
// field's range, control characters, deep nesting, long lists, renamed or repeated keys).
#include <random>
#include <string>
#include <vector>

namespace hs::fuzz {

class Mutator {
  public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}

    // Keys seen in the seeds, offered when a key is renamed or added.
    void LearnKeys(const std::string& text);
    // A mutated copy of `text`; `other` is a second corpus entry to splice from.
    std::string Mutate(const std::string& text, const std::string& other);

    size_t Below(size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
    }

  private:
    std::string MutateBytes(std::string text, const std::string& other);
    bool MutateTree(std::string& text, const std::string& other);
    std::string HostileValue();
    std::string Token();

    std::mt19937_64 rng_;
    std::vector<std::string> keys_;
};

}  // namespace hs::fuzz
