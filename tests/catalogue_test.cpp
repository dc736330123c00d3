#include "catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Catalogue, FactorialsFollowTheirRecursion) {
  EXPECT_EQ(factorial(0), 1);
  EXPECT_EQ(factorial(5), 120);
  EXPECT_EQ(doubleFactorial(-1), 1);
  EXPECT_EQ(doubleFactorial(0), 1);
  EXPECT_EQ(doubleFactorial(7), 105);
  EXPECT_EQ(doubleFactorial(8), 384);
}
