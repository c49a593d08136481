#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Deterministic integer hash noise: the generator never uses a seeded library random source,
// so two builds give the same bytes on every machine.
uint32_t hash32(uint32_t x);
double hashUnit(uint32_t a, uint32_t b, uint32_t c);

// Procedural drawing steps an image program calls with "fx NAME numbers... colours...".
bool runEffect(const std::string& name, const std::vector<double>& numbers, const std::vector<Rgba>& colors,
               Canvas& canvas, std::string& error);

} // namespace assetgen
