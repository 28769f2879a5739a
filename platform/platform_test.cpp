// The platform contract, run against whichever implementation is linked.
#include "platform/platform.h"

#include <gtest/gtest.h>
