// "Line": the cursor to the start of a line given by its number.
#pragma once

void go_to_line();
