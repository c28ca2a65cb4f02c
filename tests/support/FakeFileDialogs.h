#pragma once

#include "core/platform/FileDialogs.h"
#include "core/platform/ImagePickerFlag.h"

#include <QString>

#include <coroutine>
#include <deque>
#include <exception>
#include <optional>
#include <vector>

namespace kivo::test {

// File dialogs answered from a script. Each request is recorded with the image flag as it stood when
// the dialog was asked for. Queued answers are used in order; with none queued the dialog stays open
// until answer() (so a test can look at the state while it is up).
class FakeFileDialogs final : public FileDialogs
{
public:
    struct Answer
    {
        std::optional<QString> path; // nothing: cancelled
        std::exception_ptr failure; // the dialog itself failed
    };
    struct Request
    {
        bool save = false;
        QString nameFilter; // open dialogs
        QString proposedName; // save dialogs
        bool imageFlag = false;
    };

    static Answer chosen(QString path) { return Answer { std::move(path), nullptr }; }
    static Answer cancelled() { return Answer {}; }
    static Answer failed(std::exception_ptr failure) { return Answer { std::nullopt, std::move(failure) }; }

    void enqueue(Answer answer) { m_queue.push_back(std::move(answer)); }
    // Answers the dialog that is open now; false when none is.
    bool answer(Answer answer)
    {
        if (!m_waiting)
            return false;
        m_queue.push_back(std::move(answer));
        std::exchange(m_waiting, nullptr).resume();
        return true;
    }
    bool dialogOpen() const { return bool(m_waiting); }

    std::vector<Request> requests;

    QCoro::Task<std::optional<QString>> openFile(QString nameFilter) override
    {
        requests.push_back(Request { false, nameFilter, QString(), imagePickerOpen() });
        co_return take(co_await NextAnswer { this });
    }
    QCoro::Task<std::optional<QString>> saveFile(QString proposedName) override
    {
        requests.push_back(Request { true, QString(), proposedName, imagePickerOpen() });
        co_return take(co_await NextAnswer { this });
    }

private:
    struct NextAnswer
    {
        FakeFileDialogs *self;
        bool await_ready() const noexcept { return !self->m_queue.empty(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { self->m_waiting = h; }
        Answer await_resume()
        {
            Answer a = std::move(self->m_queue.front());
            self->m_queue.pop_front();
            return a;
        }
    };

    static std::optional<QString> take(Answer a)
    {
        if (a.failure)
            std::rethrow_exception(a.failure);
        return a.path;
    }

    std::deque<Answer> m_queue;
    std::coroutine_handle<> m_waiting;
};

} // namespace kivo::test
