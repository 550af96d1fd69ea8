// How an address stands to the suite. Every caller decides for itself what to do with
// each class.
#pragma once

#include <cstdint>

#include "platform/url.h"

namespace quadrivia {

enum class UrlClass : std::uint8_t {
  SameOrigin = 0,  // http, https or blob of the suite's origin
  LocalPage = 1,   // the built-in pages' scheme on host "localhost"
  BlankFrame = 2,  // exactly "about:blank" or "about:srcdoc"
  External = 3,    // http or https of another origin; mailto; tel
  Refused = 4,     // everything else
};

// Pure; may be called on any thread. base is the suite's base address.
UrlClass classify_url(const Url& address, const Url& base);

}  // namespace quadrivia
