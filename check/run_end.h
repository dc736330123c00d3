// What the end of a run that did not finish means for its table: where it
// stopped, in the report's words.
#pragma once

#include <string>

// For a program stopped by a limit of time: "; последняя строка x =
// 2.513276: цикл SE при следующем x не кончается" (or "при этом x" when the
// last row is unfinished), "; она ничего не напечатала" when it printed no
// row's x.
std::string unfinishedTableWords(const std::string& output);
