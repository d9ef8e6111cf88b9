// Giving a program record its starting value at the start of a run, as
// each subsystem's reset does for its own records.
#pragma once

// The fresh value is kept once, so no large temporary goes on the stack.
template <typename Record>
void make_fresh(Record& record) {
  static const Record fresh;
  record = fresh;
}
