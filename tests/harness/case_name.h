// Names each case of a parameterised suite after its `name` field, so that
// a failure names the case rather than its index.
#pragma once
#include <gtest/gtest.h>

#include <string>

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};
