// Key scripts as the virtual host takes them: each entry a key word or a
// host event (resize, paste, hang-up). parse_keys gives only the words.
#pragma once
#include <string>
#include <vector>

#include "platform/virtual/virtual_host.h"

std::vector<ScriptKey> parse_script(const std::string& script);
