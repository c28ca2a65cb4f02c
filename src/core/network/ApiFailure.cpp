/*
 * Builds the failures with fixed texts and reads a stored exception back as a message or a code.
 * Both readers rethrow the pointer to learn its type and treat a foreign exception like a null
 * pointer.
 */
#include "core/network/ApiFailure.h"

namespace kivo {

const QString ApiFailure::serverUnavailableCode = QStringLiteral("server_unavailable");
// resultFrom() looks for this code on a 5xx answer and throws server_unavailable in its place.
const QString ApiFailure::invalidDataCode = QStringLiteral("invalid_data");
const QString ApiFailure::notAuthenticatedCode = QStringLiteral("not_authenticated");

// toString() reads m_code, so m_code must stay declared before m_what; the text is stored because
// what() returns a pointer into it.
ApiFailure::ApiFailure(QString code, QString message)
    : m_code(std::move(code)), m_message(std::move(message)), m_what(toString().toStdString())
{ }

QString ApiFailure::toString() const
{
    return QStringLiteral("ApiFailure(%1)").arg(m_code);
}

ApiFailure ApiFailure::serverUnavailable()
{
    return ApiFailure(serverUnavailableCode,
        QStringLiteral("No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e "
                       "inténtalo de nuevo."));
}

ApiFailure ApiFailure::invalidData()
{
    return ApiFailure(invalidDataCode, QStringLiteral("Revisa los datos e inténtalo de nuevo."));
}

ApiFailure ApiFailure::notAuthenticated()
{
    return ApiFailure(notAuthenticatedCode, QStringLiteral("Inicia sesión de nuevo."));
}

QString failureMessage(std::exception_ptr failure, const QString &fallback)
{
    if (!failure)
        return fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &f) {
        return f.message();
    } catch (...) {
        // A SinkFailure from downloadTo() ends here, so its English text is not shown.
        return fallback;
    }
}

QString failureCode(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const ApiFailure &f) {
        return f.code();
    } catch (...) {
        return {};
    }
}

} // namespace kivo
