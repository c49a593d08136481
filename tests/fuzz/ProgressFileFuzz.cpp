// libFuzzer target for the progress file's parser: whatever bytes a save holds, parsing never
// crashes, and what it reads survives a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/services/FileProgressStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::FileProgressStore::ParseResult first = eng::FileProgressStore::parse(text);
  std::string written = eng::FileProgressStore::serialize(first.values);
  eng::FileProgressStore::ParseResult second = eng::FileProgressStore::parse(written);
  if (second.firstProblem || second.values != first.values) std::abort();
  return 0;
}
