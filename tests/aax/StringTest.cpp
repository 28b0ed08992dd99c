/*
 * Exercises AAX_CString through its constructors, assignments, number formatting and parsing,
 * erasing, inequality, indexing and clearing. Each test builds its own strings and reads the
 * result back through Get or Length.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "AAX_CString.h"

namespace
{

TEST (CStringTest, ConstructsFromEveryKindOfText)
{
    EXPECT_STREQ (AAX_CString().Get(), "");
    // A null char pointer gives an empty string rather than failing.
    EXPECT_STREQ (AAX_CString (static_cast<const char*> (nullptr)).Get(), "");
    EXPECT_STREQ (AAX_CString ("abc").Get(), "abc");
    EXPECT_STREQ (AAX_CString (std::string ("def")).Get(), "def");

    const AAX_CString source ("ghi");
    // Copying through the AAX_IString reference takes the interface constructor path instead of
    // the copy constructor.
    const AAX_IString& asInterface = source;
    EXPECT_STREQ (AAX_CString (asInterface).Get(), "ghi");
    EXPECT_EQ (AAX_CString ("hello").Length(), 5u);
}

TEST (CStringTest, MaxLengthIsFixed)
{
    // MaxLength is the same constant whatever the content, even for an empty string.
    EXPECT_EQ (AAX_CString().MaxLength(), 4294967294u);
    EXPECT_EQ (AAX_CString ("a long text").MaxLength(), 4294967294u);
}

TEST (CStringTest, AssignmentsReplaceTheText)
{
    AAX_CString text ("old");
    text = "new";
    EXPECT_STREQ (text.Get(), "new");

    const AAX_CString other ("other");
    AAX_IString& asInterface = text;
    // The cast selects the interface assignment operator rather than the AAX_CString one.
    asInterface = static_cast<const AAX_IString&> (other);
    EXPECT_STREQ (text.Get(), "other");

    text.Set ("set");
    EXPECT_STREQ (text.Get(), "set");

    text = text;  // the same object: nothing happens
    EXPECT_STREQ (text.Get(), "set");
}

TEST (CStringTest, AppendNumberUsesFixedNotationWithThePrecision)
{
    struct Case { double value; int32_t precision; const char* text; };
    // Fixed notation with the given number of decimals: 1234.5678 at 3 rounds to 1234.568,
    // precision 0 drops the point entirely, and 0.125 at 2 must give 0.12, not 0.13.
    const Case cases[] = { { 0.5, 3, "0.500" }, { 1234.5678, 3, "1234.568" }, { -1.0, 3, "-1.000" },
                           { 1234567.0, 0, "1234567" }, { 0.125, 2, "0.12" } };

    for (const auto& c : cases)
    {
        AAX_CString text;
        EXPECT_STREQ (text.AppendNumber (c.value, c.precision).Get(), c.text) << c.value;
    }

    // AppendNumber adds to the existing text rather than replacing it.
    AAX_CString text ("x=");
    EXPECT_STREQ (text.AppendNumber (2.0, 1).Get(), "x=2.0");
}

TEST (CStringTest, ToNumberReadsTheLeadingNumber)
{
    struct Case { const char* text; bool ok; double value; };
    // Only a leading number counts: trailing text is ignored, leading space is skipped and
    // exponents are read. On failure the output is set to zero, which is why value starts at 99.
    const Case cases[] = { { "12.5abc", true, 12.5 }, { " 7", true, 7.0 }, { "-3e2", true, -300.0 },
                           { "abc", false, 0.0 }, { "", false, 0.0 } };

    for (const auto& c : cases)
    {
        double value = 99.0;
        EXPECT_EQ (AAX_CString (c.text).ToNumber (&value), c.ok) << c.text;
        EXPECT_EQ (value, c.value) << c.text;
    }
}

TEST (CStringTest, EraseRemovesCharactersOrThrowsPastTheEnd)
{
    AAX_CString text ("abcdef");
    // Erase takes a start position and a count: two characters go from position 2.
    EXPECT_STREQ (text.Erase (2, 2).Get(), "abef");

    AAX_CString whole ("abcdef");
    // A position equal to the length is allowed and erases nothing. A count past the end is cut to
    // what remains, so erasing 10 from position 3 leaves abc.
    EXPECT_STREQ (whole.Erase (6, 0).Get(), "abcdef");
    EXPECT_STREQ (whole.Erase (3, 10).Get(), "abc");

    AAX_CString past ("abcdef");
    try
    {
        // Position 7 lies past the end of a six-character text. The error text must match, and the
        // string must be left unchanged.
        past.Erase (7, 0);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ (error.what(), "invalid string position");
    }
    EXPECT_STREQ (past.Get(), "abcdef");
}

TEST (CStringTest, InequalityComparesUpToTheTerminatingZero)
{
    const AAX_CString text ("abc");
    EXPECT_FALSE (text != "abc");
    EXPECT_TRUE (text != "abd");
    // A length difference counts as unequal in both directions, whether the other text is a prefix
    // or longer.
    EXPECT_TRUE (text != "ab");
    EXPECT_TRUE (text != "abcd");
}

TEST (CStringTest, IndexAndClear)
{
    AAX_CString text ("abc");
    // The index operator gives a writable reference into the text.
    text[1] = 'X';
    EXPECT_STREQ (text.Get(), "aXc");
    // Clear returns the string itself, so Length can be chained onto it.
    EXPECT_EQ (text.Clear().Length(), 0u);
}

} // namespace
