// The editor's entry, as the hosts see it: the core defines it, and a host
// calls it once the PC it provides is ready.
#pragma once

// Runs the editor; never returns (the run ends through dos_terminate).
[[noreturn]] void startup();
