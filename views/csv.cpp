// The table as comma-separated values: plain ASCII, a point for decimals, each
// value the shortest text that reads back as the table's float.
#include <string>

#include "views.h"

std::string csvHeader() {
  return "entry,x,SN,SE,Y,terms\n";
}

std::string csvRows(const ValueTable& table) {
  std::string out;
  for (const ValueRow& row : table.rows) {
    out += std::to_string(table.entry) + "," + shortestFloat(row.x) + "," + shortestFloat(row.sn) +
           "," + shortestFloat(row.se) + "," + shortestFloat(row.y) + "," +
           std::to_string(row.seTerms) + "\n";
  }
  return out;
}
