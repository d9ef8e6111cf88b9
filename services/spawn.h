// "Spawn": the command processor, with the editor waiting until it ends.
#pragma once

void spawn_command();
