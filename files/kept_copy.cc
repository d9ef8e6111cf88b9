#include "files/kept_copy.h"

#include "platform/dos.h"

namespace {

const char FAILURE_LEAD[] = " Save failed. The old text is kept in ";
const char NOTICE_LEAD[] = " A copy of the old text was kept in ";
const char END[] = ".";
const char CUT_MARK[] = "...";
// The messages fit an 80-column row with its last column free.
constexpr int MESSAGE_MOST = 79;

char failure_text[MESSAGE_MOST + 1];
char notice_text[MESSAGE_MOST + 1];
char found_name[HOST_PATH_MAX + 1];

int length_of(const char* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void append(char* out, int* at, const char* text) {
  for (int i = 0; text[i] != 0 && *at < MESSAGE_MOST; ++i) out[(*at)++] = text[i];
  out[*at] = 0;
}

// lead, the name, then END, within MESSAGE_MOST columns: a name too long
// for the row keeps its end (the file part tells the most), after CUT_MARK.
const char* compose(char* out, const char* lead, const char* name) {
  int at = 0;
  out[0] = 0;
  append(out, &at, lead);
  int room = MESSAGE_MOST - at - length_of(END);
  int length = length_of(name);
  if (length > room) {
    append(out, &at, CUT_MARK);
    name += length - (room - length_of(CUT_MARK));
  }
  append(out, &at, name);
  append(out, &at, END);
  return out;
}

}  // namespace

const char* kept_copy_failure_message() {
  return compose(failure_text, FAILURE_LEAD, dos_save_kept_copy());
}

const char* kept_copy_notice(const char* name) {
  if (!dos_find_kept_copy(name, found_name, sizeof(found_name))) return nullptr;
  return compose(notice_text, NOTICE_LEAD, found_name);
}
