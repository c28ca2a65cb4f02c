#pragma once

#include "core/kit/ContainerLink.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/presentation/Page.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kivo::ledger {

// What the sales, expenses and products screens share: the page, one dialog at a time (closed with
// true, it refreshes the ledger) and removes that run at once, each row's bin waiting while its own
// remove is on its way.
class ListScreen : public QWidget
{
    Q_OBJECT
public:
    Page *page() const { return m_page; }

protected:
    // Makes the dialog to show, or nullptr when the screen went meanwhile.
    using DialogMaker = std::function<QCoro::Task<QWidget *>(ProviderContainer &)>;
    using Removal = std::function<QCoro::Task<>(BusinessApi &, QString)>;

    ListScreen(ProviderContainer &container, const QString &objectName, Page::Texts texts, QWidget *parent);

    void openDialog(DialogMaker make);
    void removeRecord(const QString &id, Removal removal);
    bool isRemoving(const QString &id) const { return m_removing.contains(id); }
    // Shows the records held again, as the rows' waiting bins change.
    virtual void redraw() = 0;

    ContainerLink m_link;

private:
    Page *m_page;
    QSet<QString> m_removing;
    bool m_dialogOpen = false;
};

// The list screen of one kind of record, over its provider.
template<typename T>
class RecordScreen : public ListScreen
{
protected:
    RecordScreen(ProviderContainer &container, const QString &objectName, Page::Texts texts,
        const QueryProvider<std::vector<T>> &provider, QWidget *parent)
        : ListScreen(container, objectName, std::move(texts), parent)
    {
        const auto *watched = &provider;
        connect(page(), &Page::retryRequested, this, [this, watched] { m_link.container().invalidate(*watched); });
        m_link.watch(provider, [this](const AsyncValue<std::vector<T>> &s) { follow(s); });
    }

    // Called last by the screen's constructor, once rowOf can run.
    void start(const QueryProvider<std::vector<T>> &provider) { follow(m_link.read(provider)); }

    virtual Row rowOf(const T &record) = 0;
    void redraw() override
    {
        page()->showState(m_state, [this](const T &record) { return rowOf(record); });
    }

private:
    void follow(const AsyncValue<std::vector<T>> &state)
    {
        // Shared with the rows, which read their records when they are shown.
        m_state = std::make_shared<const AsyncValue<std::vector<T>>>(state);
        redraw();
    }

    std::shared_ptr<const AsyncValue<std::vector<T>>> m_state
        = std::make_shared<const AsyncValue<std::vector<T>>>(AsyncValue<std::vector<T>>::loading());
};

} // namespace kivo::ledger
