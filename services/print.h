// "Print": the selection, then one CR, to the first printer.
#pragma once

void print_command();
