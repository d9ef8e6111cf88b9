// "Rows": the terminal asked for 25, 40 or 50 rows in turn.
#pragma once

void rows_command();
