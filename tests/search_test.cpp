#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue.h"
#include "console.h"
#include "frontend.h"
#include "test_support.h"

namespace {

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsole();
    drawMainScreen();
    outputRow = 12;  // where the command loop starts the list
  }
};

// The entry numbers listed on the screen, from row 12 on.
std::vector<int> listedEntries() {
  std::vector<int> entries;
  for (int row = 12; row <= kScreenRows; ++row) {
    const std::string line = screenText(row, 14);
    if (!line.empty()) entries.push_back(std::stoi(line));
  }
  return entries;
}

TEST_F(SearchTest, ListsMatchesInCatalogueOrderWithTheirColours) {
  EXPECT_EQ(searchFunctions("sqrt"), 7);
  EXPECT_EQ(listedEntries(), (std::vector<int>{10, 11, 12, 13, 38, 40, 51}));
  EXPECT_EQ(screenText(12, 14), "10  -  sqrt(1+x)-1-x/2");
  EXPECT_EQ(screenText(18, 14), "51  -  log(x+sqrt(1+x*x))");
  EXPECT_EQ(cellAttr(14, 12), 30);
  EXPECT_EQ(cellAttr(16, 12), 23);
  EXPECT_EQ(cellAttr(21, 12), 31);
  EXPECT_EQ(console.cursorType, kCursorHidden);
}

TEST_F(SearchTest, MatchesContiguousCaseSensitiveSubstrings) {
  struct Case {
    const char* query;
    std::vector<int> entries;
  };
  const Case cases[] = {
      {"SIN", {}},
      {"pow(e,", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {"pow(e,x)", {16, 22, 23}},
      {"pow(e,-x)", {17, 22, 23}},
      {"log((1+x)/(1-x))/2", {47, 50}},
      {"1/(1+x*x)", {3}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(searchFunctions(c.query), static_cast<int>(c.entries.size())) << c.query;
    EXPECT_EQ(listedEntries(), c.entries) << c.query;
  }
}

// The search makes every entry the current one in turn, also when nothing
// matches: afterwards the catalogue's globals describe entry 55.
TEST_F(SearchTest, LeavesTheLastEntryCurrent) {
  variantTable[3](Init, 0, 0);
  EXPECT_EQ(searchFunctions("SIN"), 0);
  const EntryDefinition& last = catalogueEntry(kVariantCount - 1);
  EXPECT_STREQ(functionText, last.text);
  EXPECT_EQ(SeriesParams.a, last.a);
  EXPECT_EQ(SeriesParams.N, last.N);
}

TEST_F(SearchTest, MatchesPastTheLastRowScrollTheScreen) {
  EXPECT_EQ(searchFunctions("x"), 56);
  // 49 lines fill rows 12 to 60; the other seven start where the previous one
  // left the cursor, and every line feed or wrap on the last row scrolls the
  // screen up: ten rows in all, two of them for lines that wrapped.
  EXPECT_EQ(screenText(1), "");  // the frame has scrolled away
  EXPECT_EQ(screenText(2, 14), "0  -  x/2");
  EXPECT_EQ(screenText(50, 14), "48  -  log(1/(2+2*x+x*x))");
  EXPECT_EQ(screenText(51, 39), "49  -  log((x+1)/(x-1))/2");
  EXPECT_EQ(screenText(52, 64), "50  -  log((1+x)/");
  EXPECT_EQ(screenText(53), "(1-x))/2");
  EXPECT_EQ(screenText(59, 38), "55  -  log(1/tan(x/2))/2");
  EXPECT_EQ(screenText(60), "");
}

}  // namespace
