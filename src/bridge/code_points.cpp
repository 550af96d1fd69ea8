/*
 * Trims white space, as is_white_space defines it, from both ends of a code-point view without
 * copying.
 */
#include "bridge/code_points.h"

namespace quadrivia {

std::u32string_view trim_white_space(std::u32string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace quadrivia
