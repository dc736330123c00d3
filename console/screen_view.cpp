// The view of the screen that a smaller window shows, the picture left behind,
// and typed characters, the same for every backend.
#include "screen_view.h"

#include <algorithm>
#include <cwchar>

// A cut view gives one window row to the status line: a 24 x 80 window shows 23 screen rows.
bool fitView(ScreenView* view, int windowRows, int windowColumns, bool followCursor) {
  const ScreenView before = *view;
  const bool cut = windowRows < kScreenRows || windowColumns < kScreenColumns;
  view->statusLine = cut && windowRows > 0;
  view->rows = std::clamp(cut ? windowRows - 1 : kScreenRows, 0, kScreenRows);
  view->columns = std::clamp(windowColumns, 0, kScreenColumns);
  if (followCursor) {
    // Puts the cursor on the view's last row: cursor row 30 with 23 rows gives top 7, 0-based rows
    // 7 to 29. A cursor nearer the top gives a negative value, which the clamp below turns into 0.
    view->top = console.cursorY - view->rows;
    view->left = console.cursorX - view->columns;
  }
  view->top = std::clamp(view->top, 0, kScreenRows - view->rows);
  view->left = std::clamp(view->left, 0, kScreenColumns - view->columns);
  return view->top != before.top || view->left != before.left || view->rows != before.rows ||
         view->columns != before.columns;
}

bool pageView(ScreenView* view, int windowRows, int windowColumns, int direction) {
  if (!view->statusLine) return false;
  // Pages overlap by one row, so 23 rows move by 22; the minimum of 1 keeps a tiny view moving.
  // fitView then clamps an overshoot, without following the cursor, which would undo the paging.
  view->top += direction * std::max(view->rows - 1, 1);
  fitView(view, windowRows, windowColumns, false);
  return true;
}

std::wstring viewStatusText(const ScreenView& view, bool russian) {
  wchar_t text[160];
  // top is 0-based, so this sum is already the 1-based last row: top 7 and 23 rows read 8-30.
  const int lastRow = view.top + view.rows;
  const bool columnsCut = view.columns < kScreenColumns;
  if (russian && columnsCut)
    std::swprintf(text, 160, L" Строки %d–%d, столбцы %d–%d из %d×%d · PgUp/PgDn — прокрутка",
                  view.top + 1, lastRow, view.left + 1, view.left + view.columns, kScreenColumns,
                  kScreenRows);
  else if (russian)
    std::swprintf(text, 160, L" Строки %d–%d из %d · PgUp/PgDn — прокрутка", view.top + 1, lastRow,
                  kScreenRows);
  else if (columnsCut)
    std::swprintf(text, 160, L" Rows %d-%d, columns %d-%d of %dx%d - PgUp/PgDn scroll",
                  view.top + 1, lastRow, view.left + 1, view.left + view.columns, kScreenColumns,
                  kScreenRows);
  else
    std::swprintf(text, 160, L" Rows %d-%d of %d - PgUp/PgDn scroll", view.top + 1, lastRow,
                  kScreenRows);
  return text;
}

namespace {

// Checks all 80 columns, even those outside the view, and ignores colours.
bool blankRow(int row) {
  for (const ScreenCell& cell : console.cells[row])
    if (cell.ch != ' ') return false;
  return true;
}

}  // namespace

int lastPictureRow(const ScreenView& view) {
  int lastRow = view.top + view.rows - 1;
  while (lastRow >= view.top && blankRow(lastRow)) --lastRow;
  return lastRow;
}

int pictureRowEnd(const ScreenView& view, int row, bool (*plain)(unsigned short attr)) {
  const ScreenCell* cells = console.cells[row];
  // A screen column, not one relative to the view; equals view.left when the whole row is dropped.
  int end = view.left + view.columns;
  while (end > view.left && cells[end - 1].ch == ' ' && plain(cells[end - 1].attr)) --end;
  return end;
}

int characterKey(const wchar_t (&byteCharacters)[256], wchar_t character) {
  if (character < 0x20) return static_cast<int>(character);
  // Zero entries in the table never match, since control characters have returned above.
  for (int b = 0x20; b < 256; ++b)
    if (byteCharacters[b] == character) return b;
  // conScanf ignores this code, so an unmapped character types nothing.
  return kKeyOther;
}
