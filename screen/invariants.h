// What must hold of the current buffer's EditState between any two
// commands: the cursor, the window, the sideways scroll and the selection.
#pragma once
#include "platform/types.h"

// Success, or failure naming the first rule that is broken. Taken from the
// bytes afresh, not from the routines the commands use, so a fault in
// those is caught too; changes nothing.
Result check_invariants();
