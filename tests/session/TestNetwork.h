#pragma once

#include "core/async/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kivo::test {

// An answer held back on the scheduler: the real reply runs underneath, and this one finishes with
// its status, headers and body only once the delay has passed on the current scheduler (the
// manual one in tests) and the real answer is in.
class DelayedReply final : public QNetworkReply
{
public:
    DelayedReply(QNetworkReply *inner, std::chrono::milliseconds delay, std::function<void()> delivered)
        : m_inner(inner), m_delivered(std::move(delivered))
    {
        inner->setParent(this);
        setRequest(inner->request());
        setOperation(inner->operation());
        setUrl(inner->url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        connect(inner, &QNetworkReply::finished, this, [this] {
            m_innerDone = true;
            finishIfDue();
        });
        m_timer = Scheduler::current().after(delay, this, [this] {
            m_due = true;
            finishIfDue();
        });
    }

    void abort() override
    {
        if (isFinished())
            return;
        m_inner->abort();
        m_body.clear();
        setError(OperationCanceledError, QStringLiteral("aborted"));
        finish();
    }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_body.size() - m_read);
        std::copy_n(m_body.constData() + m_read, n, data);
        m_read += n;
        return n;
    }

private:
    void finishIfDue()
    {
        if (!m_due || !m_innerDone || isFinished())
            return;
        for (const auto attribute :
            { QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute })
            setAttribute(attribute, m_inner->attribute(attribute));
        for (const auto &[name, value] : m_inner->rawHeaderPairs())
            setRawHeader(name, value);
        if (m_inner->error() != NoError)
            setError(m_inner->error(), m_inner->errorString());
        m_body = m_inner->readAll();
        emit metaDataChanged();
        if (!m_body.isEmpty()) {
            emit downloadProgress(m_body.size(), m_body.size());
            emit readyRead();
        }
        finish();
    }
    void finish()
    {
        setFinished(true);
        if (error() != NoError)
            emit errorOccurred(error());
        emit finished();
        if (m_delivered)
            m_delivered();
    }

    QPointer<QNetworkReply> m_inner;
    std::function<void()> m_delivered;
    TimerHandle m_timer;
    QByteArray m_body;
    qint64 m_read = 0;
    bool m_due = false;
    bool m_innerDone = false;
};

// The HTTP client of a test: counts the requests it starts, at the moment they start, so a test can
// tell that something started none without waiting; and holds back the answers of chosen requests
// for a time on the scheduler, so the order in which answers arrive is the test's.
class TestNetwork final : public QNetworkAccessManager
{
public:
    using Match = std::function<bool(const QNetworkRequest &)>;

    int started() const { return m_started; }
    // Held answers that have arrived.
    int delivered() const { return *m_deliveredCount; }

    // The answer of each later request that matches arrives only after the delay has passed.
    void delayAnswers(Match match, std::chrono::milliseconds delay)
    {
        m_delays.push_back({ std::move(match), delay });
    }
    void clearDelays() { m_delays.clear(); }

    // Matches requests whose URL path is exactly path.
    static Match toPath(QString path)
    {
        return [path](const QNetworkRequest &r) { return r.url().path() == path; };
    }
    // Matches requests carrying this Authorization header.
    static Match withAuthorization(QByteArray value)
    {
        return [value](const QNetworkRequest &r) { return r.rawHeader("Authorization") == value; };
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++m_started;
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        for (const auto &d : m_delays)
            if (d.match(request)) {
                // A reply that outlives this network reports to nobody.
                return new DelayedReply(reply, d.delay, [count = m_deliveredCount] { ++*count; });
            }
        return reply;
    }

private:
    struct Delay
    {
        Match match;
        std::chrono::milliseconds delay;
    };
    std::vector<Delay> m_delays;
    int m_started = 0;
    std::shared_ptr<int> m_deliveredCount = std::make_shared<int>(0);
};

} // namespace kivo::test
