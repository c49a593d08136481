#pragma once

#include "engine/Services.h"

namespace eng {

// The C library's 48-bit generator itself (lrand48/srand48). Its state is the process's own, so
// only one of these should exist and nothing else in the process should draw from lrand48.
class Lrand48Random : public RandomSource {
 public:
  long next() override;
  void seed(long seedValue) override;
};

}  // namespace eng
