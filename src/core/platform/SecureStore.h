#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kivo {

// The system's secure key-value store failed (no backend, locked, refused).
class SecureStoreError : public std::runtime_error
{
public:
    explicit SecureStoreError(const QString &what) : std::runtime_error(what.toStdString()) { }
};

// A secure store of small secrets under one service name.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // The stored value, or nothing when the entry does not exist.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// Over QtKeychain (Secret Service on Linux, Credential Manager on Windows), with its plain-text
// fallback off: without a secure backend every call fails with SecureStoreError.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString &service() const { return m_service; }

private:
    QString m_service;
};

} // namespace kivo
