#pragma once

#include "platform/rtl/Variant.h"

namespace report::detail {

// Pixel size of an encoded picture; false when the bytes are no picture Qt
// can read (JPEG, PNG, BMP, GIF).
bool PictureSize(const rtl::Blob& data, int& width, int& height);

}  // namespace report::detail
