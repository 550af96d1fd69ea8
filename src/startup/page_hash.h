// A minimal perfect hash over the keys of the built-in pages table: a seeded FNV-1a whose
// seed is searched so that every key lands in a slot of its own. constexpr, so the seed of
// the fixed table is found by the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quadrivia {

constexpr std::uint32_t page_key_hash(std::string_view key, std::uint32_t seed) {
  std::uint32_t hash = 2166136261u ^ seed;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

constexpr std::size_t page_slot(std::string_view key, std::uint32_t seed, std::size_t slots) {
  return slots == 0 ? 0 : page_key_hash(key, seed) % slots;
}

// The first seed that sends the keys to distinct slots, one slot per key; none when the
// keys repeat (no seed can separate equal keys).
constexpr std::optional<std::uint32_t> find_page_seed(std::span<const std::string_view> keys) {
  constexpr std::size_t kMaxKeys = 64;
  if (keys.size() > kMaxKeys) return std::nullopt;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[i] == keys[j]) return std::nullopt;
    }
  }
  for (std::uint32_t seed = 0; seed < 1'000'000; ++seed) {
    bool taken[kMaxKeys] = {};
    bool distinct = true;
    for (std::string_view key : keys) {
      const std::size_t slot = page_slot(key, seed, keys.size());
      if (taken[slot]) {
        distinct = false;
        break;
      }
      taken[slot] = true;
    }
    if (distinct) return seed;
  }
  return std::nullopt;
}

}  // namespace quadrivia
