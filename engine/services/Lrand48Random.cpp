/*
 * Passes draws and seeding straight to the C library's generator.
 */
#include "engine/services/Lrand48Random.h"

#include <cstdlib>

namespace eng {

long Lrand48Random::next() { return lrand48(); }

void Lrand48Random::seed(long seedValue) { srand48(seedValue); }

}  // namespace eng
