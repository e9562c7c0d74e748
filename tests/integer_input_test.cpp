#include "shell/integer_input.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

struct Case {
  const char* content;
  const char* tidied;
};

// The whole-number boxes read their text as strtoll does, hold it to 32 bits and write 0 as "".
constexpr Case kCases[] = {
    {"", ""},
    {"0", ""},
    {"-0", ""},
    {"000", ""},
    {"-", ""},
    {"+", ""},
    {"abc", ""},
    {"007", "7"},
    {"-12", "-12"},
    {"+5", "5"},
    {"1500", "1500"},
    {"12ab", "12"},
    {"1500\r\n", "1500"},
    {" \t\r\n\v\f42", "42"},  // every C white-space byte is skipped
    {"\xA1\xA1"
     "5",
     ""},         // a full-width space is not white space
    {"--5", ""},  // one sign only
    {"- 5", ""},  // no space after the sign
    {"1 2", "1"},
    {"2147483647", "2147483647"},
    {"2147483648", "2147483647"},
    {"-2147483648", "-2147483648"},
    {"-2147483649", "-2147483648"},
    {"12345678901", "2147483647"},                 // eleven digits
    {"99999999999999999999999999", "2147483647"},  // beyond 64 bits
    {"-99999999999999999999999999", "-2147483648"},
    {"0000000000000000000000000001", "1"},  // leading zeros do not count as size
};

TEST(TidyIntegerTest, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(TidyInteger(c.content), c.tidied) << "content: \"" << c.content << "\"";
  }
}

TEST(TidyIntegerTest, TidiedTextIsAFixedPoint) {
  for (const Case& c : kCases) {
    EXPECT_EQ(TidyInteger(c.tidied), c.tidied) << "tidied: \"" << c.tidied << "\"";
  }
}

}  // namespace
}  // namespace zt
