/*
 * Joins the path and the problem into what(), as in "$.id: text".
 */
#include "core/json/ReadError.h"

namespace kivo {

ReadError::ReadError(const QString &path, const QString &problem)
    : std::runtime_error((path + QStringLiteral(": ") + problem).toStdString()), m_path(path)
{ }

} // namespace kivo
