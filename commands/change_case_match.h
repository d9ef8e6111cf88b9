// "Chg Case": the letters of the selection to upper or lower case.
// "Match": the cursor from a bracket or quote to its partner.
#pragma once

void change_case_command();
void match_command();
