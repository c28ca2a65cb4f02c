/*
 * Checks the sign-in form's rules by passing each one text and reading the optional it returns:
 * empty means the text passes, otherwise it holds the Spanish message for the user. The password
 * and code rules run through tables of values, while the other tests call their rules directly.
 * Both the verdict and the exact wording are compared, so changing a message means changing it
 * here too.
 */
#include "features/auth/presentation/SignInRules.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

struct PasswordCase
{
    // Printed with a failed check, since all cases share the same two expectations in the loop.
    const char *name;
    QString value;
    bool passes;
};

// Length is counted in characters as a user sees them, not in QString's UTF-16 units: eleven emoji
// give size() 22 and must still fail. Nothing is trimmed, so twelve spaces pass, and two spaces,
// seven letters and two spaces make 11 and fail.
TEST(SignInRulesTest, PasswordsNeedTwelveCharactersAsTyped)
{
    const QString eAcute = QString::fromUtf8("e\u0301"); // e + combining accent: one character
    const QString emoji = QString::fromUtf8("\U0001F600"); // two UTF-16 units, one character
    const PasswordCase cases[] = {
        { "empty", QString(), false },
        { "eleven letters", QStringLiteral("abcdefghijk"), false },
        { "twelve letters", QStringLiteral("abcdefghijkl"), true },
        { "twelve spaces", QString(12, QLatin1Char(' ')), true },
        { "eleven with spaces around", QStringLiteral("  abcdefg  "), false },
        { "eleven emoji are 22 code units", emoji.repeated(11), false },
        { "twelve emoji", emoji.repeated(12), true },
        { "eleven composed letters are 22 code units", eAcute.repeated(11), false },
        { "twelve composed letters", eAcute.repeated(12), true },
    };
    for (const auto &c : cases) {
        const auto message = signInRules::password(c.value);
        EXPECT_EQ(!message.has_value(), c.passes) << c.name;
        // EXPECT_EQ does not end the test, so the optional is checked again before it is
        // dereferenced.
        if (message) {
            EXPECT_EQ(*message, QStringLiteral("Usa al menos 12 caracteres")) << c.name;
        }
    }
}

// Unlike the email rule, this one forgives no surrounding space: "123456 " fails although it holds
// six digits.
TEST(SignInRulesTest, RecoveryCodesAreExactlySixDigits)
{
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("123456"), true },
        { QStringLiteral("000000"), true },
        { QStringLiteral("12345"), false },
        { QStringLiteral("1234567"), false },
        { QStringLiteral("123456 "), false },
        { QStringLiteral(" 123456"), false },
        { QStringLiteral("12a456"), false },
        { QString::fromUtf8("١٢٣٤٥٦"), false }, // digits of another script are not 0 to 9
        { QString(), false },
    };
    for (const auto &[value, passes] : cases) {
        const auto message = signInRules::sixDigitCode(value);
        EXPECT_EQ(!message.has_value(), passes) << value.toStdString();
        if (message) {
            EXPECT_EQ(*message, QStringLiteral("Escribe los 6 dígitos"));
        }
    }
}

TEST(SignInRulesTest, RequiredFieldsTrimButEmptinessRulesDoNot)
{
    const QString msg = QStringLiteral("Escribe tu nombre");
    EXPECT_EQ(signInRules::required(QStringLiteral("   \t "), msg), msg);
    EXPECT_EQ(signInRules::required(QString(), msg), msg);
    EXPECT_EQ(signInRules::required(QStringLiteral("  Ana "), msg), std::nullopt);

    // The current password: spaces count as text.
    const QString current = QStringLiteral("Ingresa tu contraseña actual");
    EXPECT_EQ(signInRules::notEmpty(QStringLiteral("   "), current), std::nullopt);
    EXPECT_EQ(signInRules::notEmpty(QString(), current), current);
}

TEST(SignInRulesTest, EmailNeedsAnAtAndRepeatsMatchExactly)
{
    EXPECT_EQ(
        signInRules::email(QStringLiteral("ana.example.com")), QStringLiteral("Escribe un correo válido"));
    // Empty input gets the same message as a malformed address.
    EXPECT_EQ(signInRules::email(QString()), QStringLiteral("Escribe un correo válido"));
    // Surrounding spaces do not make an address invalid.
    EXPECT_EQ(signInRules::email(QStringLiteral("  ana@example.com ")), std::nullopt);

    const QString password = QStringLiteral("una clave larga");
    EXPECT_EQ(signInRules::sameAs(password, password), std::nullopt);
    // One trailing space is enough to count as a different password.
    EXPECT_EQ(signInRules::sameAs(password + QLatin1Char(' '), password),
        QStringLiteral("Las contraseñas no coinciden"));
}

} // namespace
