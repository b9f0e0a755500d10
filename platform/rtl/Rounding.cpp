#include "platform/rtl/Rounding.h"
