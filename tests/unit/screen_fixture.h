// A virtual screen with every program record as start-up leaves it and
// the display set up, for tests that call the screen routines directly.
#pragma once
#include <gtest/gtest.h>

#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "startup/startup.h"

inline void open_virtual_screen(VirtualConfig config) {
  config.any_size = true;
  virtual_host_begin(config);
  reset_program_state();
  EXPECT_TRUE(setup_display().ok);
}
