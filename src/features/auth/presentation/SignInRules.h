#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The field rules of the sign-in, registration, recovery and password forms. Each returns the
// message to show under the field, or nothing when the value passes.
namespace signInRules {

// New passwords need this many characters, counted as the user typed them.
inline constexpr int minimumPasswordLength = 12;

// The number of user-perceived characters (an accented letter or an emoji counts once).
int typedLength(const QString &value);

// Not empty once trimmed of white space at both ends.
std::optional<QString> required(const QString &value, const QString &message);
// At least twelve characters as typed, spaces included: "Usa al menos 12 caracteres".
std::optional<QString> password(const QString &value);
// Holds an "@" (as typed, untrimmed): "Escribe un correo válido".
std::optional<QString> email(const QString &value);
// Exactly six digits 0 to 9, nothing around them: "Escribe los 6 dígitos".
std::optional<QString> sixDigitCode(const QString &value);
// Equal to the password exactly: "Las contraseñas no coinciden".
std::optional<QString> sameAs(const QString &value, const QString &password);
// Not empty; spaces count as text.
std::optional<QString> notEmpty(const QString &value, const QString &message);

} // namespace signInRules
} // namespace kivo
