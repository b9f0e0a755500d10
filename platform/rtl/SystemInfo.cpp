#include "platform/rtl/SystemInfo.h"
