#include "core/network/ApiFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kivo;

namespace {

TEST(ApiFailure, TextFormAndConstants)
{
    EXPECT_EQ(ApiFailure("login_locked", "Demasiados intentos.").toString(), "ApiFailure(login_locked)");
    EXPECT_STREQ(ApiFailure::invalidData().what(), "ApiFailure(invalid_data)");

    const struct
    {
        ApiFailure failure;
        const char *code;
        QString message;
    } cases[] = {
        { ApiFailure::serverUnavailable(), "server_unavailable",
            "No se pudo conectar con el servidor de KIVO. Comprueba que esté en marcha e inténtalo de "
            "nuevo." },
        { ApiFailure::invalidData(), "invalid_data", "Revisa los datos e inténtalo de nuevo." },
        { ApiFailure::notAuthenticated(), "not_authenticated", "Inicia sesión de nuevo." },
    };
    for (const auto &tc : cases) {
        EXPECT_EQ(tc.failure.code(), QString::fromLatin1(tc.code));
        EXPECT_EQ(tc.failure.message(), tc.message);
    }
}

TEST(ApiFailure, MessageAndCodeOfAnyFailure)
{
    const QString fallback = QStringLiteral("No se pudo guardar.");
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        QString message;
        QString code;
    } cases[] = {
        { "api failure", std::make_exception_ptr(ApiFailure("task_locked", "La tarea está cerrada.")),
            "La tarea está cerrada.", "task_locked" },
        { "other exception", std::make_exception_ptr(std::runtime_error("boom")), fallback, "" },
        { "not an exception", std::make_exception_ptr(42), fallback, "" },
        { "none", nullptr, fallback, "" },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(failureMessage(tc.failure, fallback), tc.message);
        EXPECT_EQ(failureCode(tc.failure), tc.code);
    }
}

} // namespace
