// Text pasted into the terminal, inserted at the cursor as one block.
#pragma once

void insert_pasted_text();
