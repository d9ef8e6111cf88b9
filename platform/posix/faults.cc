#include "platform/posix/faults.h"

namespace {
int countdown[FAULT_POINT_COUNT] = {};
}

void inject_fault(FaultPoint point, int nth) { countdown[point] = nth; }

void clear_faults() {
  for (int& c : countdown) c = 0;
}

bool fault_fires(FaultPoint point) {
  if (countdown[point] == 0) return false;
  return --countdown[point] == 0;
}
