// The menu's zoom: per-window factors stepped through a fixed ladder.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quadrivia {

inline constexpr std::array<double, 9> ZOOM_STEPS{0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 2.0};
inline constexpr double ZOOM_TOLERANCE = 0.001;

// The first step clearly above current; the largest when there is none.
double next_zoom_step(double current);
// The first step clearly below current; the smallest when there is none.
double previous_zoom_step(double current);

// Window label -> the factor the menu last gave that window; a missing entry means 1.0.
class ZoomMap {
 public:
  double factor(std::string_view label) const;
  // Replaces the window's factor with change(current) under one hold of the lock, and gives
  // the new factor.
  double update(const std::string& label, const std::function<double(double)>& change);
  void forget(std::string_view label);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, double, std::less<>> factors_;
};

ZoomMap& zoom_map();

}  // namespace quadrivia
