/*
 * Forwards reads, writes and flushes to the store held at the moment of the call, so a replacement
 * takes effect immediately.
 */
#include "engine/services/ProgressStoreSlot.h"

namespace eng {

int32_t ProgressStoreSlot::getInteger(const std::string& key, int32_t defaultValue) const {
  return store_->getInteger(key, defaultValue);
}

void ProgressStoreSlot::setInteger(const std::string& key, int32_t value) { store_->setInteger(key, value); }

bool ProgressStoreSlot::flush() { return store_->flush(); }

bool ProgressStoreSlot::canSave() const { return store_->canSave(); }

}  // namespace eng
