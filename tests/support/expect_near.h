#pragma once
// Comparing points and directions component by component. A failure names the line of the
// test that asked, not this header.
#include <gtest/gtest.h>

#include <source_location>

#include "engine/core/math.h"

namespace test_support {

inline void ExpectNear(const hs::Vector3& got, const hs::Vector3& want, float tol = 1e-4f,
                       std::source_location where = std::source_location::current()) {
    ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "ExpectNear");
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace test_support
