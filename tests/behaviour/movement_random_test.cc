// Random runs of cursor keys through the real main loop. Each time the
// editor waits for a key, the window on screen must be what the text and
// the window's placement give: a move that shifts the window and forgets
// to ask for a redraw leaves a stale screen here. KOVRA_SEED=n runs one
// seed of your choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "screen/display.h"
#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

// The four arrows stand twice among the 20 entries, so each comes up in 10% of the picks and each
// other key in 5%. The keys must be ones that leave the text alone, because check_screen takes a
// changed text for a fault.
const char* const kKeys[] = {
    "<Up>",      "<Down>",   "<Up>",    "<Down>",   "<Left>",    "<Right>",  "<Left>",
    "<Right>",   "<PgUp>",   "<PgDn>",  "<Home>",   "<End>",     "<C-Left>", "<C-Right>",
    "<C-End>",   "<C-Home>", "<C-PgUp>", "<C-PgDn>", "<M-1>",    "<M-2>",
};

// The number k decides both the kind of piece and the character. Below 55 it gives a small letter,
// from 73 to 89 a CR LF, and a few values give a lone CR or LF, which the editor has to tell apart
// from a full line break.
std::string random_text(std::mt19937& rng, size_t length) {
  std::string s;
  std::uniform_int_distribution<int> pick(0, 99);
  while (s.size() < length) {
    const int k = pick(rng);
    if (k < 55) {
      s += static_cast<char>('a' + k % 26);
    } else if (k < 65) {
      s += ' ';
    } else if (k < 70) {
      s += '\t';
    } else if (k < 73) {
      s += ",;:="[k % 4];
    } else if (k < 90) {
      s += "\r\n";
    } else if (k < 93) {
      s += '\r';
    } else if (k < 95) {
      s += '\n';
    } else if (k < 96) {
      // Only k = 95 gets here, so the run is 185 characters long, wider than the widest screen
      // used below, 132 columns. It makes cut-off lines certain to be wide enough.
      s += std::string(90 + k, 'w');
    } else {
      s += static_cast<char>('A' + k % 26);
    }
  }
  // The last piece may overshoot the length. Cutting it can split a CR LF and leave a lone CR at
  // the end of the text.
  s.resize(length);
  return s;
}

// The rows of the text window as the text and its placement give them:
// tabs to multiples of 8, the hidden columns, the mark of a cut-off line,
// and the end-of-text marker once.
class WindowModel {
 public:
  // The model keeps a reference to the text, so the string has to outlive it.
  WindowModel(const std::string& text, int columns) : t_(text), columns_(columns) {}

  // One position runs through the rows: each row moves it on to the next line's start. Clearing
  // eof_drawn_ first lets the marker appear once per call, and rows after it come out blank.
  std::vector<std::string> rows(Offset top, int count, int scroll) {
    std::vector<std::string> out;
    eof_drawn_ = false;
    size_t s = top;
    for (int r = 0; r < count; ++r) out.push_back(row(&s, scroll));
    return out;
  }

 private:
  // Letters, the blanks of a TAB and the marker all pass through here, so the first scroll columns
  // are swallowed alike for each of them.
  void put(std::string* line, char c, int* hidden, int scroll) {
    if (*hidden < scroll) {
      ++*hidden;
      return;
    }
    *line += c;
  }
  // This skips the part of a line that did not fit. A lone LF is passed over, and without a
  // further CR the next row begins at the end of the text, where the marker goes.
  size_t next_line_from(size_t s) const {
    const size_t cr = t_.find('\r', s);
    if (cr == std::string::npos) return t_.size();
    return cr + 1 < t_.size() && t_[cr + 1] == '\n' ? cr + 2 : cr + 1;
  }
  std::string row(size_t* at, int scroll) {
    std::string line;
    int hidden = 0;
    size_t s = *at;
    const auto full = [&] { return static_cast<int>(line.size()) >= columns_; };
    while (true) {
      if (s >= t_.size()) {
        if (!eof_drawn_) {
          eof_drawn_ = true;
          const std::string marker = "[End of file]";
          for (size_t i = 0; i < marker.size(); ++i) {
            put(&line, marker[i], &hidden, scroll);
            if (full()) {
              if (i + 1 < marker.size()) line.back() = static_cast<char>(0x04);
              break;
            }
          }
        }
        *at = t_.size();
        break;
      }
      const char c = t_[s++];
      if (c == '\r') {
        if (s < t_.size() && t_[s] == '\n') ++s;
        *at = s;
        break;
      }
      if (c == '\t') {
        // A TAB fills at least one column. The stop is counted over hidden and shown columns
        // together, so it stays where it was when the window shifts: after "ab" it adds 6 blanks
        // with or without a shift.
        do {
          put(&line, ' ', &hidden, scroll);
        } while ((hidden + static_cast<int>(line.size())) % 8 != 0 && !full());
      } else {
        put(&line, c, &hidden, scroll);
      }
      if (full()) {
        // The mark replaces the last cell when more of the line follows. A line of exactly 80
        // characters on 80 columns gets none, whether a CR or the end of the text comes next.
        if (s < t_.size() && t_[s] != '\r') line.back() = static_cast<char>(0x04);
        *at = next_line_from(s);
        break;
      }
    }
    line.resize(static_cast<size_t>(columns_), ' ');
    return line;
  }

  const std::string& t_;
  int columns_;
  bool eof_drawn_ = false;
};

// The callback and random_run share this record. An empty first_fault means that no check has
// failed so far.
struct Watch {
  std::string text;
  std::vector<std::string> keys;
  int reads = 0;
  std::string first_fault;
};

std::string screen_row(int row) {
  const uint8_t* cells = bios_video_memory();
  const int columns = bios_screen_columns();
  std::string s;
  // A cell is two bytes, the character and then its attribute, hence the factor 2. Colours are not
  // compared.
  for (int c = 0; c < columns; ++c) s += static_cast<char>(cells[(row * columns + c) * 2]);
  return s;
}

void check_screen(Watch* w) {
  // The count goes on even after a fault, so the number of reads can still be checked. Read 0
  // comes before any key, and read n shows the effect of keys[n - 1].
  const int read = w->reads++;
  if (!w->first_fault.empty()) return;
  const std::string after = read == 0 ? "start-up" : w->keys[static_cast<size_t>(read - 1)];
  // The lengths are compared first, so the comparison of bytes covers exactly the expected text.
  if (edit.text_end != w->text.size() ||
      w->text.compare(0, std::string::npos, reinterpret_cast<const char*>(edit.text_block),
                      edit.text_end) != 0) {
    w->first_fault = "the text changed after key " + std::to_string(read) + " " + after;
    return;
  }
  WindowModel model(w->text, bios_screen_columns());
  // The model takes window_top and the shift from the editor itself. It finds a screen that does
  // not match the placement, not a placement that is wrong.
  const std::vector<std::string> want =
      model.rows(edit.window_top, display.last_text_row + 1, edit.scroll_columns);
  for (int r = 0; r <= display.last_text_row; ++r) {
    const std::string seen = screen_row(r);
    if (seen != want[static_cast<size_t>(r)]) {
      w->first_fault = "after key " + std::to_string(read) + " " + after + ", row " +
                       std::to_string(r) + "\n  want |" + want[static_cast<size_t>(r)] +
                       "|\n  seen |" + seen + "|";
      return;
    }
  }
}

void random_run(uint32_t seed, size_t length, int presses, int rows, int columns) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  // One generator makes the text and then the keys, so their order here matters: a seed repeats a
  // run only while the draws keep their sequence.
  std::mt19937 rng(seed);
  Watch watch;
  watch.text = random_text(rng, length);
  std::uniform_int_distribution<size_t> pick(0, std::size(kKeys) - 1);
  RunSpec setup;
  for (int i = 0; i < presses; ++i) {
    watch.keys.push_back(kKeys[pick(rng)]);
    setup.keys += watch.keys.back();
  }
  setup.files = {{"t.txt", watch.text}};
  setup.args = {"t.txt"};
  setup.rows = rows;
  setup.columns = columns;
  setup.type_ahead = false;  // every key finds the screen brought up to date
  // The callback holds a reference to watch, which lives until run_editor has returned, and its
  // text and keys are complete before the run starts.
  setup.at_key_read = [&watch] { check_screen(&watch); };
  const RunResult r = run_editor(setup);
  EXPECT_EQ(watch.first_fault, "");
  // One read comes before each key and one more after the last, when no key is left. The count
  // also proves that the callback ran at all.
  EXPECT_EQ(watch.reads, presses + 1);
  EXPECT_EQ(r.beeps, 0) << "no cursor key beeps";
}

// 0 stands for no choice, so an unset variable, a value without digits and "0" itself all lead to
// the built-in seeds.
uint32_t seed_from_environment() {
  const char* s = std::getenv("KOVRA_SEED");
  return s != nullptr ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 0;
}

TEST(MovementRandom, TheWindowIsRedrawnWheneverItMoves) {
  if (const uint32_t seed = seed_from_environment(); seed != 0) {
    random_run(seed, 20000, 3000, 25, 80);
    return;
  }
  // The texts grow with the seed, from 1500 to 9000 bytes.
  for (uint32_t seed = 1; seed <= 6; ++seed) random_run(seed, 1500 * seed, 600, 25, 80);
}

TEST(MovementRandom, OtherScreenSizes) {
  random_run(41, 4000, 500, 50, 132);
  random_run(42, 4000, 500, 24, 100);
}

TEST(MovementRandom, ANearlyFullText) { random_run(43, 65533, 300, 25, 80); }

}  // namespace
