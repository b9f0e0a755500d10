#pragma once

#include <cstddef>
#include <cstdint>

namespace validation {

// Sorted IBGE municipality codes.
extern const std::int32_t kMunicipiosIBGE[];
extern const std::size_t kMunicipiosIBGECount;

}  // namespace validation
