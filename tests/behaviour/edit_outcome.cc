#include "tests/behaviour/edit_outcome.h"

#include <gtest/gtest.h>

namespace {

// Alt-F1 steps the key sets 2 -> 0 -> 1 -> 2; the editor starts in set 2.
const char TO_EDITING_SET[] = "<M-F1>";
const char EXIT_FROM_EDITING_SET[] = "<M-F1><M-F1><F10>";
const char EXIT[] = "<F10>";

Outcome edit_and_exit(const std::string& text, const std::string& keys, const std::string& exit_keys,
                      const std::vector<std::string>& switches) {
  RunSpec spec;
  // No text is a new file: t.txt does not exist until Exit writes it.
  if (!text.empty()) spec.files = {{"t.txt", text}};
  spec.args = switches;
  spec.args.push_back("t.txt");
  spec.keys = keys;
  spec.type_ahead = false;  // no deferred window redraw hides a missing one
  Outcome out;
  out.screen = run_editor(spec);
  spec.keys += exit_keys;
  out.file = run_editor(spec).file("t.txt");
  return out;
}

template <typename Case>
Outcome check_case(const Case& c, Outcome out) {
  EXPECT_EQ(out.file, c.file);
  EXPECT_EQ(out.screen.cursor_row, c.row);
  EXPECT_EQ(out.screen.cursor_col, c.col);
  return out;
}

}  // namespace

Outcome edit_file(const std::string& text, const std::string& keys, const std::vector<std::string>& switches) {
  return edit_and_exit(text, keys, EXIT, switches);
}

Outcome edit_in_editing_set(const std::string& text, const std::string& keys) {
  return edit_and_exit(text, TO_EDITING_SET + keys, EXIT_FROM_EDITING_SET, {});
}

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

void PrintTo(const EditingSetCase& c, std::ostream* os) { *os << c.name; }

Outcome run_case(const EditCase& c) { return check_case(c, edit_file(c.text, c.keys, c.switches)); }

Outcome run_case(const EditingSetCase& c) { return check_case(c, edit_in_editing_set(c.text, c.keys)); }
