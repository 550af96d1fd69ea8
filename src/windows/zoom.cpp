/*
 * Steps a window's zoom up or down the fixed ZOOM_STEPS ladder, and keeps each window's factor in
 * a map keyed by label, guarded by one mutex and shared through zoom_map().
 */
#include "windows/zoom.h"

namespace quadrivia {

double next_zoom_step(double current) {
  for (double step : ZOOM_STEPS) {
    // The tolerance stops a factor a hair above a step from landing on that same step: 1.0 gives
    // 1.1, 0.6705 gives 0.8, and 2.0 stays at 2.0.
    if (step > current + ZOOM_TOLERANCE) return step;
  }
  return ZOOM_STEPS.back();
}

double previous_zoom_step(double current) {
  for (auto step = ZOOM_STEPS.rbegin(); step != ZOOM_STEPS.rend(); ++step) {
    // 1.0 gives 0.9; 0.4, below the whole ladder, gives 0.5.
    if (*step < current - ZOOM_TOLERANCE) return *step;
  }
  return ZOOM_STEPS.front();
}

double ZoomMap::factor(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = factors_.find(label);
  return found == factors_.end() ? 1.0 : found->second;
}

double ZoomMap::update(const std::string& label, const std::function<double(double)>& change) {
  std::lock_guard lock(mutex_);
  auto found = factors_.find(label);
  const double current = found == factors_.end() ? 1.0 : found->second;
  const double next = change(current);
  factors_.insert_or_assign(label, next);
  return next;
}

void ZoomMap::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = factors_.find(label);
  if (found != factors_.end()) factors_.erase(found);
}

ZoomMap& zoom_map() {
  static ZoomMap map;
  return map;
}

}  // namespace quadrivia
