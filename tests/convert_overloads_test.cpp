// SPDX-License-Identifier: MIT
// Which overload of convert_to_prefix and of try_convert_to_prefix each kind of argument picks,
// compiled as C++17, the standard that the header is written for: every kind compiles, with no
// ambiguity, and converts alike, but a literal nullptr, which compiles for neither; a std::string
// passed by && is converted in its own buffer, any other argument is only read.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <postfix_to_prefix.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace {

using postfix_to_prefix::conversion_result;
using postfix_to_prefix::convert_to_prefix;
using postfix_to_prefix::malformed_expression;
using postfix_to_prefix::try_convert_to_prefix;
using namespace std::string_literals;
using namespace std::string_view_literals;

using string_literal = decltype("ab+c*");  // const char (&)[6]

// The four overloads, each with its exact signature, so that an overload dropped or changed fails
// to compile here. The const std::string& and std::string&& overloads are those of the releases
// before the std::string_view overload, which programs built against them call.
template <typename Signature>
constexpr bool declared(Signature* /*overload*/) {
    return true;  // were there no such overload, the call would not compile
}
static_assert(declared<std::string(std::string_view)>(&convert_to_prefix));
static_assert(declared<std::string(const std::string&)>(&convert_to_prefix));
static_assert(declared<std::string(const char*)>(&convert_to_prefix));
static_assert(declared<std::string(std::string&&)>(&convert_to_prefix));

// Whether convert_to_prefix(an Argument) compiles: a call that two overloads fit equally well, as
// a string literal would between the std::string and std::string_view overloads without the C
// string overload, does not.
template <typename Argument, typename = void>
struct converts : std::false_type {};
template <typename Argument>
struct converts<Argument, std::void_t<decltype(convert_to_prefix(std::declval<Argument>()))>>
    : std::true_type {};

static_assert(converts<string_literal>::value);
static_assert(converts<const char*>::value);
static_assert(converts<char*>::value);  // argv[i]
static_assert(converts<std::string&>::value);
static_assert(converts<const std::string&>::value);
static_assert(converts<std::string>::value);  // an rvalue
static_assert(converts<const std::string>::value);
static_assert(converts<std::string_view>::value);
static_assert(converts<std::string_view&>::value);
static_assert(!converts<std::nullptr_t>::value);  // a null literal is refused, not converted
static_assert(!converts<int>::value);             // and the trait can tell

// try_convert_to_prefix has the same four overloads, and refuses the same arguments.
static_assert(declared<conversion_result(std::string_view)>(&try_convert_to_prefix));
static_assert(declared<conversion_result(const std::string&)>(&try_convert_to_prefix));
static_assert(declared<conversion_result(const char*)>(&try_convert_to_prefix));
static_assert(declared<conversion_result(std::string&&)>(&try_convert_to_prefix));

template <typename Argument, typename = void>
struct tries : std::false_type {};
template <typename Argument>
struct tries<Argument, std::void_t<decltype(try_convert_to_prefix(std::declval<Argument>()))>>
    : std::true_type {};

static_assert(tries<string_literal>::value && tries<const char*>::value && tries<char*>::value);
static_assert(tries<std::string&>::value && tries<const std::string&>::value);
static_assert(tries<std::string>::value && tries<const std::string>::value);
static_assert(tries<std::string_view>::value && tries<std::string_view&>::value);
static_assert(!tries<std::nullptr_t>::value);
static_assert(!tries<int>::value);

}  // namespace

// Which overload a call picks cannot be told from the outside, results and errors being the same,
// but for the in-place overload's buffer. Overload resolution looks at the parameter types alone,
// so a set of functions with the parameter types asserted above picks as the header's set does.
// Declared only, for decltype, and so outside the unnamed namespace.
namespace overload_probe {

enum class overload { view, string, c_string, in_place };
template <overload picked_overload>
using overload_tag = std::integral_constant<overload, picked_overload>;
overload_tag<overload::view> picked(std::string_view);
overload_tag<overload::string> picked(const std::string&);
overload_tag<overload::c_string> picked(const char*);
overload_tag<overload::in_place> picked(std::string&&);
void picked(std::nullptr_t) = delete;

template <typename Argument>
constexpr overload picked_for() {
    return decltype(picked(std::declval<Argument>()))::value;
}

// A std::string is passed by const&, never copied into a view or a new string; only an rvalue
// std::string is consumed; a C string is measured once, into a view.
static_assert(picked_for<string_literal>() == overload::c_string);
static_assert(picked_for<const char*>() == overload::c_string);
static_assert(picked_for<char*>() == overload::c_string);
static_assert(picked_for<std::string&>() == overload::string);
static_assert(picked_for<const std::string&>() == overload::string);
static_assert(picked_for<const std::string>() == overload::string);
static_assert(picked_for<std::string>() == overload::in_place);
static_assert(picked_for<std::string_view>() == overload::view);

}  // namespace overload_probe

namespace {

TEST(ConvertToPrefixArguments, EveryKindConvertsAlikeAndOnePassedByConstRefIsLeftAsItWas) {
    const std::string expected = "*+abc";
    std::string postfix = "ab+c*";
    const std::string const_postfix = "ab+c*";
    char writable[] = "ab+c*";  // NOLINT(*-avoid-c-arrays): what argv[i] points to
    char* const argv_like = writable;
    const char* const c_string = "ab+c*";

    EXPECT_EQ(convert_to_prefix("ab+c*"), expected);
    EXPECT_EQ(convert_to_prefix(c_string), expected);
    EXPECT_EQ(convert_to_prefix(argv_like), expected);
    EXPECT_EQ(convert_to_prefix(postfix), expected);
    EXPECT_EQ(convert_to_prefix(const_postfix), expected);
    EXPECT_EQ(convert_to_prefix("ab+c*"sv), expected);
    EXPECT_EQ(convert_to_prefix("ab+c*"s), expected);
    EXPECT_EQ(postfix, "ab+c*");
    EXPECT_STREQ(writable, "ab+c*");

    EXPECT_EQ(try_convert_to_prefix("ab+c*").prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix(c_string).prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix(argv_like).prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix(postfix).prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix(const_postfix).prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix("ab+c*"sv).prefix(), expected);
    EXPECT_EQ(try_convert_to_prefix("ab+c*"s).prefix(), expected);
    EXPECT_EQ(postfix, "ab+c*");
    EXPECT_STREQ(writable, "ab+c*");
}

// A pointer with a length: the view's bytes alone, NUL bytes among them, and none past its end.
TEST(ConvertToPrefixArguments, AViewIsReadToItsLengthAndNoFurther) {
    const char bytes[] = "ab+c*\0+-";  // NOLINT(*-avoid-c-arrays): bytes past the view's end
    EXPECT_EQ(convert_to_prefix(std::string_view(bytes, 5)), "*+abc");
    EXPECT_EQ(convert_to_prefix(std::string_view(bytes, 6)), "\0"s);  // surplus: "*+abc" dropped
    EXPECT_EQ(convert_to_prefix("\0a+"sv), "+\0a"s);
    // A C string ends at its first NUL byte.
    EXPECT_EQ(convert_to_prefix(bytes), "*+abc");
}

template <typename Conversion>
void expect_rejected_as_empty(std::string_view kind, const Conversion& convert) {
    try {
        static_cast<void>(convert());
        ADD_FAILURE() << kind << " was not rejected";
    } catch (const malformed_expression& error) {
        EXPECT_EQ(error.position(), 0U) << kind;
        EXPECT_EQ(error.symbol(), '\0') << kind;
        EXPECT_STREQ(error.what(), "empty expression") << kind;
    }
}

// A null pointer and a null view hold no symbols: the empty expression, not undefined behaviour.
// (A literal nullptr does not compile, as asserted above.)
TEST(ConvertToPrefixArguments, ANullPointerIsTheEmptyExpression) {
    const char* const null = nullptr;
    expect_rejected_as_empty("a null C string", [&] { return convert_to_prefix(null); });
    expect_rejected_as_empty("a null view", [] { return convert_to_prefix(std::string_view()); });
}

// Passed by &&, a string too long to be held inside the std::string object itself (longer than
// 22 bytes, libc++'s most) becomes the result in its own buffer; passed by const&, it is left as
// it was.
TEST(ConvertToPrefixArguments, AnRvalueStringIsConvertedInItsOwnBuffer) {
    const std::string chain = "ab+c-d*e/f^g+h-i*j/k^l+m-n*o/p^q+r-s*t/u^v+";
    std::string moved = chain;
    // Only the address is kept and compared, never read through.
    const auto buffer = reinterpret_cast<std::uintptr_t>(moved.data());
    const std::string prefix = convert_to_prefix(std::move(moved));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(prefix.data()), buffer);

    std::string kept = chain;
    const auto kept_buffer = reinterpret_cast<std::uintptr_t>(kept.data());
    EXPECT_EQ(convert_to_prefix(kept), prefix);
    EXPECT_EQ(kept, chain);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(kept.data()), kept_buffer);
}

}  // namespace
