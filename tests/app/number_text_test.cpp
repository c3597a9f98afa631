// Numbers as labels show them: shortest plain decimal form, never an exponent.
#include <gtest/gtest.h>

#include "app/number_text.h"

using namespace hs;

TEST(NumberText, WritesTheShortestPlainDecimalForm) {
    const std::pair<float, const char*> cases[] = {
        {46, "46"},         {2.5f, "2.5"},      {0.1f, "0.1"},
        {46.6f, "46.6"},    {-1.25f, "-1.25"},  {-0.0f, "0"},
        {1e7f, "10000000"}, {1e-5f, "0.00001"}, {123456.7f, "123456.7"},
        {-123, "-123"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(NumberText(value), text) << value;

    std::string label = "Height : ";
    AppendNumber(label, 2.5f);
    EXPECT_EQ(label, "Height : 2.5");
}
