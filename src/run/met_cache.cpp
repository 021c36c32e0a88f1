// The host's store of parsed met files, shared by runs in any threads.
#include "run.h"

namespace pindor {

std::shared_ptr<const met_days> met_cache::find(const key& k) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = days_.find(k);
  return it == days_.end() ? nullptr : it->second;
}

void met_cache::insert(const key& k, std::shared_ptr<const met_days> days) {
  const std::lock_guard<std::mutex> lock(mutex_);
  days_.emplace(k, std::move(days));
}

std::string met_cache::find_digest(const key& k) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = digests_.find(k);
  return it == digests_.end() ? std::string() : it->second;
}

void met_cache::insert_digest(const key& k, const std::string& hex) {
  const std::lock_guard<std::mutex> lock(mutex_);
  digests_.emplace(k, hex);
}

std::size_t met_cache::size() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return days_.size();
}

void met_cache::clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  days_.clear();
  digests_.clear();
}

}  // namespace pindor
