// What every backend does the same way, private to console/: the part of the
// 80 x 60 screen that a smaller window shows and the status line under it that
// says which part and how to scroll; the picture left behind at the end; the
// console's code for a typed character.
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

// The last screen row (0-based) of the view that holds more than blanks; the
// picture left on the user's screen ends there. view.top - 1 when none does.
int lastPictureRow(const ScreenView& view);

// Where screen row `row` of the picture ends (one past its last cell in the
// view): blanks at its end that show in the terminal's own colours are left
// out. `plain` says which attributes show in those.
int pictureRowEnd(const ScreenView& view, int row, bool (*plain)(unsigned short attr));

// The console's code for a typed character: a control character as it is,
// else the code page 866 byte from 0x20 on that `byteCharacters` maps to it,
// else kKeyOther.
int characterKey(const wchar_t (&byteCharacters)[256], wchar_t character);
