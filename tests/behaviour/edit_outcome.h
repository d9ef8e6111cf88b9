// Editing one file, t.txt, through the real main loop: each edit runs
// twice, once to look at the screen and once more with Exit to see what
// is written.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

struct Outcome {
  RunResult screen;  // after the keys, still editing
  std::string file;  // t.txt after the keys and Exit
};

// The keys start in the key set the editor starts in (Exit on F10); the
// switches go on the command line before the file's name. An empty text
// is a new file (a Linux file unless /D is given).
Outcome edit_file(const std::string& text, const std::string& keys,
                  const std::vector<std::string>& switches = {});
// The keys start in the editing key set (Select ... Udel L), one Alt-F1
// from the start; Exit is two more steps round.
Outcome edit_in_editing_set(const std::string& text, const std::string& keys);

// A case of an edit table: the keys on a text, and the file written and
// the cursor they leave.
struct EditCase {
  const char* name;
  std::string text;
  std::vector<std::string> switches;
  std::string keys;
  std::string file;
  int row;
  int col;
};

// The same from the editing key set, where no switches are given.
struct EditingSetCase {
  const char* name;
  std::string text;
  std::string keys;
  std::string file;
  int row;
  int col;
};

// Failures name the case.
void PrintTo(const EditCase& c, std::ostream* os);
void PrintTo(const EditingSetCase& c, std::ostream* os);

// Runs the case and checks the file written and where the cursor ends;
// gives the outcome for any further checks.
Outcome run_case(const EditCase& c);
Outcome run_case(const EditingSetCase& c);
