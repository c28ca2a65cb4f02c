#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kivo {

// The failure of every API call: a code and a Spanish message fit to show unchanged.
class ApiFailure : public std::exception
{
public:
    ApiFailure(QString code, QString message);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // "ApiFailure(<code>)"; the message is not part of it.
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    static ApiFailure serverUnavailable();
    static ApiFailure invalidData();
    static ApiFailure notAuthenticated();

    static const QString serverUnavailableCode; // "server_unavailable"
    static const QString invalidDataCode; // "invalid_data"
    static const QString notAuthenticatedCode; // "not_authenticated"

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

// The message of a failure fit to show: an ApiFailure's own message, else the given fixed text.
QString failureMessage(std::exception_ptr failure, const QString &fallback);
// The ApiFailure code of a failure, or an empty string when it is not an ApiFailure.
QString failureCode(std::exception_ptr failure);

} // namespace kivo
