#pragma once

#include "ImageProgram.h"

#include <array>
#include <vector>

namespace assetgen {

// Every picture on one sheet, each over a checkerboard with its file name under it.
Canvas makeContactSheet(const std::vector<Picture>& pictures);

} // namespace assetgen
