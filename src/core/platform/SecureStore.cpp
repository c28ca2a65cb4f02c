/*
 * Each operation builds a keychain job for one key, suspends until the job reports that it has
 * finished, then reads the outcome from the job itself. The service name is read before the
 * suspension; afterwards only the job is used, which the coroutine owns.
 */
#include "core/platform/SecureStore.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace kivo {

namespace {
// Jobs delete themselves only when told to; ours are owned here so that a job that never
// finishes does not outlive the coroutine waiting for it.
template<typename J>
std::unique_ptr<J> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<J>(service);
    // The unique_ptr deletes the job, and its error and text are still read after it finishes, so
    // it must not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> run(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) { }

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // Tested before the general check, since a missing entry is also a code other than NoError and
    // would otherwise throw.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(job->errorString());
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError(job->errorString());
}

} // namespace kivo
