#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A parameterised case's test name from its `name` field, with anything but letters and digits as "_".
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};
