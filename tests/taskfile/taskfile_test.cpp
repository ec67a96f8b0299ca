/*
 * Passes whenever the test program compiles and links with the host header.
 */
#include "TestHost.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) {}
