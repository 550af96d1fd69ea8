/*
 * Keeps the set of reserved destinations behind one lock; reserve holds it across the whole
 * choice, so checking and inserting cannot interleave with another reserve.
 */
#include "bridge/download_reservations.h"

namespace quadrivia {

std::filesystem::path DownloadReservations::reserve(
    const std::function<std::filesystem::path(const NameTaken& taken)>& choose) {
  std::lock_guard lock(mutex_);
  const NameTaken taken = [this](const std::filesystem::path& path) {
    // Paths are compared lexically normal, so "d/./a.pdf" and "d/a.pdf" are one entry.
    return reserved_.count(path.lexically_normal()) != 0 || taken_on_disk(path);
  };
  std::filesystem::path chosen = choose(taken);
  reserved_.insert(chosen.lexically_normal());
  return chosen;
}

void DownloadReservations::release(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  reserved_.erase(path.lexically_normal());
}

bool DownloadReservations::holds(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  return reserved_.count(path.lexically_normal()) != 0;
}

DownloadReservations& download_reservations() {
  static DownloadReservations reservations;
  return reservations;
}

}  // namespace quadrivia
