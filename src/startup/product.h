// The program's fixed identity: its name, its version and the policy of its built-in pages.
#pragma once

#include <string_view>

namespace quadrivia {

inline constexpr std::string_view PRODUCT_NAME = "Quadrivia Suite";
inline constexpr std::string_view APP_VERSION = "0.1.0";

// Governs the built-in pages only; the hosted pages get their policy from their server.
inline constexpr std::string_view CONFIGURED_CSP =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace quadrivia
