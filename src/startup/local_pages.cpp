/*
 * Holds pages as Brotli streams keyed by path and finds them through a minimal perfect hash. The
 * constructor maps each key's slot under the seed to its index, so a lookup is one hash, one slot
 * and one key comparison. built_in uses a seed found at compile time for the three embedded pages,
 * and from_entries searches for one at run time. Each found page is decompressed afresh, and
 * page_hash_sources joins the sources shared by all pages with those listed for one key.
 */
#include "startup/local_pages.h"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <utility>

#include "startup/page_hash.h"

namespace quadrivia::embedded {
// Made when the program is built from the files in locale/.
extern const std::string_view page_stile_css;
extern const std::string_view page_index_html;
extern const std::string_view page_avvio_js;
extern const std::string_view avvio_script_hash_source;
}  // namespace quadrivia::embedded

namespace quadrivia {

namespace {

constexpr std::array<std::string_view, 3> BUILT_IN_KEYS = {"/stile.css", "/index.html",
                                                           "/avvio.js"};
// Found by the compiler, and the static_assert stops the build if no seed separates the three
// keys.
constexpr std::optional<std::uint32_t> BUILT_IN_SEED = find_page_seed(BUILT_IN_KEYS);
static_assert(BUILT_IN_SEED.has_value(), "the built-in page keys need a perfect hash");

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole stream is given as input at once, and output is drained 16 KiB at a time until the
// decoder reports success.
std::optional<std::string> decompress(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string page;
  std::size_t available_in = stream.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::array<std::uint8_t, 16384> chunk;
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Output is appended before the result is examined, since the decoder may have filled part of
    // the chunk whatever it returns.
    page.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored data is not what was made.
        if (available_in != 0) return std::nullopt;
        return page;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream stops early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
    // Any result value the switch does not list also fails.
    return std::nullopt;
  }
}

}  // namespace

LocalPages::LocalPages(std::vector<StoredPage> pages, std::uint32_t seed,
                       std::vector<PolicyHashSource> script_hashes,
                       PageHashSources page_script_hashes)
    : pages_(std::move(pages)),
      seed_(seed),
      slots_(pages_.size()),
      script_hashes_(std::move(script_hashes)),
      page_script_hashes_(std::move(page_script_hashes)) {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // The seed gives each key its own slot, so each slot is written once and every page index
    // appears in slots_.
    slots_[page_slot(pages_[i].key, seed_, pages_.size())] = i;
  }
}

LocalPages LocalPages::built_in() {
  std::vector<StoredPage> pages = {
      {BUILT_IN_KEYS[0], embedded::page_stile_css},
      {BUILT_IN_KEYS[1], embedded::page_index_html},
      {BUILT_IN_KEYS[2], embedded::page_avvio_js},
  };
  std::vector<PolicyHashSource> script_hashes = {
      {PolicyHashSource::Kind::Script, std::string(embedded::avvio_script_hash_source)}};
  // The start page holds no inline script of its own.
  PageHashSources page_script_hashes;
  page_script_hashes.emplace("/index.html", std::vector<PolicyHashSource>{});
  return LocalPages(std::move(pages), *BUILT_IN_SEED, std::move(script_hashes),
                    std::move(page_script_hashes));
}

std::optional<LocalPages> LocalPages::from_entries(std::vector<StoredPage> pages,
                                                   std::vector<PolicyHashSource> script_hashes,
                                                   PageHashSources page_script_hashes) {
  std::vector<std::string_view> keys;
  for (const StoredPage& page : pages) keys.push_back(page.key);
  const std::optional<std::uint32_t> seed = find_page_seed(keys);
  // No seed is found for repeated keys, for more than 64 keys, or when none of the first million
  // seeds separates them.
  if (!seed) return std::nullopt;
  return LocalPages(std::move(pages), *seed, std::move(script_hashes),
                    std::move(page_script_hashes));
}

// Does nothing, because pages are decoded only when find_page asks for them.
void LocalPages::prepare_pages(const App& /*app*/) const {}

std::optional<std::string> LocalPages::find_page(std::string_view key) const {
  // The empty case is checked first because page_slot returns 0 for zero slots, and slots_[0]
  // would not exist.
  if (pages_.empty()) return std::nullopt;
  const StoredPage& entry = pages_[slots_[page_slot(key, seed_, pages_.size())]];
  // An unknown key still hashes to some slot, so the stored key is compared to reject it.
  if (entry.key != key) return std::nullopt;
  return decompress(entry.stream);
}

std::vector<PolicyHashSource> LocalPages::page_hash_sources(std::string_view key) const {
  // Starts from a copy of the shared sources, so a key with no entry of its own gets just those.
  std::vector<PolicyHashSource> sources = script_hashes_;
  // The transparent std::less<> comparator lets the string_view key be looked up without building
  // a std::string.
  if (auto found = page_script_hashes_.find(key); found != page_script_hashes_.end()) {
    sources.insert(sources.end(), found->second.begin(), found->second.end());
  }
  return sources;
}

}  // namespace quadrivia
