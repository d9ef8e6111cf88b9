// Every command handler the key table and the function-key sets reach,
// one header per command group. Handlers take no arguments and return
// nothing (the typing key takes its key).
#pragma once
#include "commands/bracketed_paste.h"
#include "commands/buffer_commands.h"
#include "commands/change_case_match.h"
#include "commands/cursor_movement.h"
#include "commands/exit_commands.h"
#include "commands/find_replace.h"
#include "commands/go_to_line.h"
#include "commands/include_write.h"
#include "commands/rows.h"
#include "commands/select_cut_paste.h"
#include "commands/typing.h"
#include "commands/undelete.h"
#include "commands/width_fill.h"
#include "services/help.h"
#include "services/print.h"
#include "services/spawn.h"
