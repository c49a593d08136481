#pragma once

#include <memory>

#include "engine/Services.h"

namespace eng {

// The store the game is given, standing for the one open now: restoring a backup opens the restored
// save as a new store and puts it in the slot, so every scene and piece that holds the slot reads it.
class ProgressStoreSlot : public ProgressStore {
 public:
  explicit ProgressStoreSlot(std::unique_ptr<ProgressStore> store) : store_(std::move(store)) {}

  int32_t getInteger(const std::string& key, int32_t defaultValue) const override;
  void setInteger(const std::string& key, int32_t value) override;
  bool flush() override;
  bool canSave() const override;

  ProgressStore& current() const { return *store_; }
  void replace(std::unique_ptr<ProgressStore> store) { store_ = std::move(store); }

 private:
  std::unique_ptr<ProgressStore> store_;
};

}  // namespace eng
