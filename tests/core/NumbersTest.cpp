// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Numbers.h"
#include "core/runtime/Failures.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

// Pins down which texts parseWholeNumber accepts as a 32-bit number and which it refuses with
// EConvertError. One table pairs texts with values, the other lists texts that must throw.
TEST(WholeNumber, ValidTextsAndTheirValues)
{
    // Hexadecimal digits fill all 32 bits, so $80000000 is INT32_MIN and $FFFFFFFF is -1, whereas
    // decimal 2147483648 is refused below.
    const struct
    {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"07", 7},
        {"300", 300},
        {" 5", 5},
        {"   5", 5},
        {"+5", 5},
        {"-1", -1},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$0000001F", 31},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0xffffffff", -1},
        {"000000000000000000012", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(runtime::parseWholeNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(WholeNumber, InvalidTextsFailNamingTheWholeText)
{
    const char* cases[] = {
        "",    "abc", "5 ",         "- 5",         "  ",         "$",    "0x",  "x",   "-$5", "+0x5",
        "\t5", "5a",  "2147483648", "-2147483649", "$100000000", "0x1G", "1.0", "++5", "٣",   "５",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        // Reaching the line after the call is itself the failure. The message must quote the text
        // unchanged, blanks included, as in "5 ".
        try {
            runtime::parseWholeNumber(t);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(t));
        }
    }
}
