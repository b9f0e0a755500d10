#pragma once
// The screens of this program that the main menu's actions open.

#include "core/MenuServices.h"

namespace core {
class Tdm;
}

core::TMenuServices MenuServices(core::Tdm& dm);
