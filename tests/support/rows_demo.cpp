// A tiny text-mode program for the 24-row terminal's tests: text on the first and the
// last row, and the cursor moved between them, a key between each step.
#include "dos_console.h"
#include "run_program.h"

namespace {

void Demo() {
  ConsoleInit();
  ClearScreen();
  GotoXY(1, 1);
  ConsoleWriteRaw("first row");
  GotoXY(1, 25);
  ConsoleWriteRaw("last row");
  // Rows between full of text, for the cost of moving the window (a scroll, not all of
  // them again).
  for (int row = 2; row <= 24; ++row) {
    GotoXY(1, row);
    char text[] = "row 00: text between the first and the last, as a form has it";
    text[4] = static_cast<char>('0' + row / 10);
    text[5] = static_cast<char>('0' + row % 10);
    if (row != 13) ConsoleWriteRaw(text);
  }
  // Both ends hold text, the cursor between them: the window stays at the top.
  GotoXY(1, 13);
  ConsoleWriteRaw("step 1");
  ReadKey();
  // The cursor on the last row: the first goes out of view.
  GotoXY(1, 13);
  ConsoleWriteRaw("step 2");
  GotoXY(10, 25);
  ReadKey();
  // The cursor on the first row: the last goes out of view again.
  GotoXY(1, 13);
  ConsoleWriteRaw("step 3");
  GotoXY(10, 1);
  ReadKey();
  // The first row emptied, the cursor between: the empty row is the one left out.
  GotoXY(1, 1);
  ConsoleWriteRaw("         ");
  GotoXY(1, 13);
  ConsoleWriteRaw("step 4");
  ReadKey();
}

// Nothing of its own to reset: the console is set up by Demo.
void Reset() {}

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, "rows_demo", Demo, Reset); }
