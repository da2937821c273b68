// SPDX-License-Identifier: MIT
// An error thrown inside a shared library that links the conversion library is caught here, in
// another module, as malformed_expression: both find the same type information, which only a
// visible exception class gives them (with libc++, which tells types apart by the address of
// their type information, a hidden one would not be caught).

#include <gtest/gtest.h>

#include <postfix_to_prefix.hpp>
#include <stdexcept>
#include <string>

#include "prefix_in_shared_object.hpp"

namespace {

TEST(SharedObject, ItsErrorsAreCaughtAsMalformedExpressionInAnotherModule) {
    EXPECT_EQ(prefix_in_shared_object("ab+c*"), "*+abc");
    bool caught = false;
    try {
        static_cast<void>(prefix_in_shared_object("ab+-"));
    } catch (const postfix_to_prefix::malformed_expression& error) {
        caught = true;
        EXPECT_EQ(error.position(), 4U);
        EXPECT_EQ(error.symbol(), '-');
    } catch (const std::exception& other) {
        ADD_FAILURE() << "caught as another type: " << other.what();
    }
    EXPECT_TRUE(caught);
}

}  // namespace
