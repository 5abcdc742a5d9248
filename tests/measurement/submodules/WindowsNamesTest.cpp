// SPDX-License-Identifier: MIT
#include "measurement/submodules/WindowsNames.h"

#include <gtest/gtest.h>

namespace {

using Rule = WindowsNames::Rule;
using Position = WindowsNames::Position;

// One row of the name table. A row whose rule is nullopt leaves part as {}, since part is compared
// only after a breach is found. Part holds what breach() reports, which can differ from what was
// typed: "prn.txt" gives "PRN", and a name that is too long gives its length as digits.
struct NameCase {
    QString name;
    std::optional<Rule> rule; // nullopt: stored as given
    QString part;             // what breaks the rule
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the same
// namespace as NameCase. Without it a failing row would be printed as the raw bytes of the struct
// instead of the name.
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    return out << '"' << c.name.toStdString() << '"';
}

class WholeName : public ::testing::TestWithParam<NameCase> {};

TEST_P(WholeName, BreaksTheFirstRuleItMeets) {
    const NameCase& c = GetParam();
    const auto breach = WindowsNames::breach(c.name);
    // Stops the test when one side has a value and the other has not. Past this line both are set
    // or both are empty, so the single check of breach below also covers the dereference of
    // c.rule.
    ASSERT_EQ(breach.has_value(), c.rule.has_value());
    if (!breach)
        return;
    EXPECT_EQ(breach->rule, *c.rule);
    EXPECT_EQ(breach->part, c.part);
}

// The longest name that passes, 255 units. One more 'a' makes 256, the number the TooLong rows
// expect as their part.
const QString longest(WindowsNames::maxLength, QLatin1Char('a'));

// Some rows fix the order and the edges of the rules. "NUL." breaks two rules and must report
// ReservedName, so the device check comes before the trailing dot. "." and ".." pass, but "..." is
// refused for its last dot. A device number is a single digit from 1 to 9 or a superscript, so
// COM0 and COM10 pass. The device name is what stands before the first dot, which is why
// "Aux.tar.gz" is refused and "x.NUL" is not. The emoji row has 254 letters and a surrogate pair:
// 255 characters, but 256 units.
INSTANTIATE_TEST_SUITE_P(
    Rules, WholeName,
    ::testing::Values(
        // Stored as given, some only looking like refused names.
        NameCase{QStringLiteral("Sample 1.csv"), std::nullopt, {}},
        NameCase{QStringLiteral("."), std::nullopt, {}},
        NameCase{QStringLiteral(".."), std::nullopt, {}},
        NameCase{QStringLiteral(".hidden"), std::nullopt, {}},
        NameCase{QStringLiteral("CONSOLE.csv"), std::nullopt, {}},
        NameCase{QStringLiteral("NUL Sheet-resistance.csv"), std::nullopt, {}},
        NameCase{QStringLiteral("COM10"), std::nullopt, {}},
        NameCase{QStringLiteral("COM0"), std::nullopt, {}},
        NameCase{QStringLiteral("LPT"), std::nullopt, {}},
        NameCase{QStringLiteral("x.NUL"), std::nullopt, {}},
        NameCase{QStringLiteral("\u00e9t\u00e9 \u03a9.csv"), std::nullopt, {}},
        NameCase{longest, std::nullopt, {}},
        // Control characters U+0000 to U+001F; DEL is allowed.
        NameCase{QStringLiteral("a\tb"), Rule::ControlCharacter, QStringLiteral("\t")},
        NameCase{QStringLiteral("a") + QChar(u'\0'), Rule::ControlCharacter, QString(QChar(u'\0'))},
        NameCase{QStringLiteral("a\x1f"), Rule::ControlCharacter, QStringLiteral("\x1f")},
        NameCase{QStringLiteral("a\x7f"), std::nullopt, {}},
        // Each of the nine, the first one named.
        NameCase{QStringLiteral("a<b"), Rule::ForbiddenCharacter, QStringLiteral("<")},
        NameCase{QStringLiteral("a>b"), Rule::ForbiddenCharacter, QStringLiteral(">")},
        NameCase{QStringLiteral("a:b"), Rule::ForbiddenCharacter, QStringLiteral(":")},
        NameCase{QStringLiteral("a\"b"), Rule::ForbiddenCharacter, QStringLiteral("\"")},
        NameCase{QStringLiteral("a/b"), Rule::ForbiddenCharacter, QStringLiteral("/")},
        NameCase{QStringLiteral("a\\b"), Rule::ForbiddenCharacter, QStringLiteral("\\")},
        NameCase{QStringLiteral("a|b"), Rule::ForbiddenCharacter, QStringLiteral("|")},
        NameCase{QStringLiteral("a?b"), Rule::ForbiddenCharacter, QStringLiteral("?")},
        NameCase{QStringLiteral("a*b:"), Rule::ForbiddenCharacter, QStringLiteral("*")},
        // Devices, in any case, with any extension, spaces before the dot.
        NameCase{QStringLiteral("CON"), Rule::ReservedName, QStringLiteral("CON")},
        NameCase{QStringLiteral("prn.txt"), Rule::ReservedName, QStringLiteral("PRN")},
        NameCase{QStringLiteral("Aux.tar.gz"), Rule::ReservedName, QStringLiteral("AUX")},
        NameCase{QStringLiteral("NUL.csv"), Rule::ReservedName, QStringLiteral("NUL")},
        NameCase{QStringLiteral("nul .csv"), Rule::ReservedName, QStringLiteral("NUL")},
        NameCase{QStringLiteral("com1.txt"), Rule::ReservedName, QStringLiteral("COM1")},
        NameCase{QStringLiteral("COM9"), Rule::ReservedName, QStringLiteral("COM9")},
        NameCase{QStringLiteral("lpt5.csv"), Rule::ReservedName, QStringLiteral("LPT5")},
        NameCase{QStringLiteral("COM\u00b9"), Rule::ReservedName, QStringLiteral("COM\u00b9")},
        NameCase{QStringLiteral("lpt\u00b3.csv"), Rule::ReservedName, QStringLiteral("LPT\u00b3")},
        // Windows drops a last dot or space.
        NameCase{QStringLiteral("data."), Rule::TrailingDotOrSpace, QStringLiteral(".")},
        NameCase{QStringLiteral("data "), Rule::TrailingDotOrSpace, QStringLiteral(" ")},
        NameCase{QStringLiteral("..."), Rule::TrailingDotOrSpace, QStringLiteral(".")},
        NameCase{QStringLiteral("NUL."), Rule::ReservedName, QStringLiteral("NUL")},
        // Length in UTF-16 code units: a character outside the BMP counts twice.
        NameCase{longest + QLatin1Char('a'), Rule::TooLong, QStringLiteral("256")},
        NameCase{QString(WindowsNames::maxLength - 1, QLatin1Char('a')) +
                     QString::fromUcs4(U"\U0001F600"),
                 Rule::TooLong, QStringLiteral("256")}));

// At the start of a name more text follows: only the last character's rule
// changes.
TEST(WindowsNamesStart, KeepsTheLastDotOrSpaceAndEveryOtherRule) {
    // With the default position the table above expects TrailingDotOrSpace for the same "...".
    // With Start it passes, because the last character given here need not be the last one of the
    // finished name.
    EXPECT_EQ(WindowsNames::breach(QStringLiteral("..."), Position::Start), std::nullopt);
    EXPECT_EQ(WindowsNames::breach(QStringLiteral("film "), Position::Start), std::nullopt);
    // The default call serves as the expected value, so the two positions are held to the same
    // rule. Both results are dereferenced directly, so a name added to this list has to break a
    // rule in either position. A name such as "data." does not belong here, as it breaks none at
    // the start.
    for (const QString& name : {QStringLiteral("a\tb"), QStringLiteral("a:b"),
                                QStringLiteral("nul.x"), longest + QLatin1Char('a')})
        EXPECT_EQ(WindowsNames::breach(name, Position::Start)->rule,
                  WindowsNames::breach(name)->rule)
            << name.toStdString();
}

// Each message says what the name is, names the culprit, and quotes the name
// where the culprit is part of a longer one.
TEST(WindowsNamesMessage, NamesWhatBreaksTheRule) {
    // The caller's words for the thing being named. problem() puts them at the head of the
    // sentence, so one set of rules can serve different kinds of names.
    const QString what = QStringLiteral("Sample name");
    // The rows also fix the format of the inserted values. A control character is written as four
    // upper-case hexadecimal digits, so \x1b becomes U+001B and the unprintable character itself
    // stays out of the message. The device is given in capitals while the quoted name keeps its
    // own case: COM2 beside "com2.csv". The last row quotes all 300 characters uncut.
    const struct {
        QString name;
        QString message;
    } cases[] = {
        {QStringLiteral("a\x01"), QStringLiteral("Sample name cannot contain the control character "
                                                 "U+0001")},
        {QStringLiteral("a\x1b"), QStringLiteral("Sample name cannot contain the control character "
                                                 "U+001B")},
        {QStringLiteral("x?y"),
         QStringLiteral(
             "Sample name cannot contain \"?\": Windows allows none of \\ / : * ? \" < > "
             "| in a name")},
        {QStringLiteral("com2.csv"),
         QStringLiteral("Sample name cannot be \"com2.csv\": Windows keeps the name COM2 for a "
                        "device, with any extension")},
        {QStringLiteral("data."),
         QStringLiteral("Sample name cannot end with a dot: Windows would drop it from \"data.\"")},
        {QStringLiteral("data "),
         QStringLiteral(
             "Sample name cannot end with a space: Windows would drop it from \"data \"")},
        {QString(300, QLatin1Char('n')),
         QStringLiteral("Sample name is too long: a name can have at most 255 characters, \"") +
             QString(300, QLatin1Char('n')) + QStringLiteral("\" has 300")},
    };
    // A name that wrongly passes turns into "(none)", so the failure shows the expected sentence
    // against that word and the loop goes on to the other rows.
    for (const auto& c : cases)
        EXPECT_EQ(WindowsNames::problem(what, c.name).value_or(QStringLiteral("(none)")),
                  c.message);
    // A good name gives nullopt rather than an empty message, so callers can test the result
    // itself.
    EXPECT_EQ(WindowsNames::problem(what, QStringLiteral("fine")), std::nullopt);
}

} // namespace
