// The part of the 80 x 60 screen that a smaller window shows, and the status
// line under it that says which part and how to scroll: the same for every
// backend. Private to console/.
#pragma once

#include <string>

#include "console.h"

struct ScreenView {
  int top = 0;   // first screen row shown, 0-based
  int left = 0;  // first screen column shown, 0-based
  int rows = kScreenRows;
  int columns = kScreenColumns;
  bool statusLine = false;  // the window is smaller than the screen
};

// Sizes the view to a window of windowRows x windowColumns, keeping it on the
// screen; with followCursor it moves to show the cursor. True when the view
// moved or changed size.
bool fitView(ScreenView* view, int windowRows, int windowColumns, bool followCursor);

// Moves the view a page up (direction -1) or down (1), where the window shows
// only part of the screen. True when it did.
bool pageView(ScreenView* view, int windowRows, int windowColumns, int direction);

// The status line's text; plain ASCII for a terminal that cannot show Russian.
std::wstring viewStatusText(const ScreenView& view, bool russian);
