/*
 * Checks one form value at a time and returns either the message to display or nothing, keeping no
 * state. Some messages are fixed here, others come from the caller.
 */
#include "features/auth/presentation/SignInRules.h"

#include "core/widgets/TypedLimit.h"

namespace kivo::signInRules {

int typedLength(const QString &value)
{
    // The namespace must be spelled out: the bare name would find this function itself and recurse
    // without end.
    return kivo::typedLength(value);
}

std::optional<QString> required(const QString &value, const QString &message)
{
    if (value.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

std::optional<QString> password(const QString &value)
{
    if (typedLength(value) < minimumPasswordLength)
        return QStringLiteral("Usa al menos 12 caracteres");
    return std::nullopt;
}

std::optional<QString> email(const QString &value)
{
    if (!value.contains(QLatin1Char('@')))
        return QStringLiteral("Escribe un correo válido");
    return std::nullopt;
}

std::optional<QString> sixDigitCode(const QString &value)
{
    // The length test rejects empty input, which the loop alone would pass; the range test rejects
    // digits of other scripts.
    bool ok = value.size() == 6;
    for (const QChar c : value)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        return QStringLiteral("Escribe los 6 dígitos");
    return std::nullopt;
}

std::optional<QString> sameAs(const QString &value, const QString &password)
{
    if (value != password)
        return QStringLiteral("Las contraseñas no coinciden");
    return std::nullopt;
}

std::optional<QString> notEmpty(const QString &value, const QString &message)
{
    if (value.isEmpty())
        return message;
    return std::nullopt;
}

} // namespace kivo::signInRules
