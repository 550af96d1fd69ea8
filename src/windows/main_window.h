// The main window "suite": opened once on the built-in start page, where the user left it.
#pragma once

#include <string>
#include <vector>

#include "platform/app.h"
#include "windows/window_geometry.h"

namespace quadrivia {

// A saved placement counts only when this point of its frame lies on a screen.
inline constexpr LogicalPosition VISIBILITY_PROBE_OFFSET{80, 12};

inline constexpr std::string_view START_PAGE = "index.html";

// Gives the built-in pages the suite's address as the read-only global QUADRIVIA_SUITE;
// does nothing in any other page.
std::string base_address_script();

// Whether the placement's probe point lies on one of the monitors (left and top edges in,
// right and bottom edges out), each monitor converted to logical pixels with its own scale.
bool placement_visible(const WindowGeometry& geometry, const std::vector<Monitor>& monitors);

}  // namespace quadrivia
