// Destinations handed to downloads that have not finished yet. The engine creates the file
// only later, so without this two downloads requested close together with the same name
// would be given the same free path.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

#include "bridge/download_naming.h"

namespace quadrivia {

class DownloadReservations {
 public:
  DownloadReservations() = default;
  DownloadReservations(const DownloadReservations&) = delete;
  DownloadReservations& operator=(const DownloadReservations&) = delete;

  // Runs choose under the lock with a test that counts reserved paths as taken, on top of
  // what is on disk, and reserves the path it returns.
  std::filesystem::path reserve(
      const std::function<std::filesystem::path(const NameTaken& taken)>& choose);

  // The download that held the path has finished, well or not.
  void release(const std::filesystem::path& path);

  bool holds(const std::filesystem::path& path) const;

 private:
  friend void reset_bridge_state_for_tests();
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> reserved_;  // lexically normal paths
};

DownloadReservations& download_reservations();

}  // namespace quadrivia
