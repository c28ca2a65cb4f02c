#pragma once

#include "core/network/ApiFailure.h"
#include "core/state/AsyncValue.h"
#include "features/business/presentation/Row.h"
#include "features/companion/domain/MascotExpression.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kivo {
class AddActionButton;
class MascotEmptyState;
class PlainLabel;
class ScreenLoading;
} // namespace kivo

namespace kivo::ledger {

class RowList;

// The list page of the sales, the expenses and the products: one scrolling column with the title
// and the add button, the subtitle, and what the provider holds: the rows, the empty state, the
// failure with "Reintentar", or the loading blocks. While the provider reloads, the page keeps what
// it showed; the loading blocks come only before the first answer.
class Page : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        QString subtitle;
        QString addLabel;
        MascotExpression emptyExpression;
        QString emptyText;
    };
    enum class Showing { loading, rows, empty, failure };

    explicit Page(Texts texts, QWidget *parent = nullptr);

    // Shows the provider's state, one row per record, each made by rowOf when a card shows it.
    template<typename T, typename RowOf>
    void showState(std::shared_ptr<const AsyncValue<std::vector<T>>> state, RowOf rowOf)
    {
        if (const auto *records = state->valueOrNull()) {
            setRows(int(records->size()),
                [state, rowOf](int i) { return rowOf((*state->valueOrNull())[std::size_t(i)]); });
        } else if (state->hasError()) {
            setFailure(failureMessage(state->error(), QStringLiteral("No se pudo cargar.")), state->isLoading());
        } else {
            setLoading();
        }
    }

    void setLoading();
    void setRows(int count, std::function<Row(int)> rowAt);
    // reloading: a retry is on its way (its button waits meanwhile).
    void setFailure(const QString &message, bool reloading);

    Showing showing() const { return m_showing; }
    AddActionButton *addButton() const { return m_add; }
    QPushButton *retryButton() const { return m_retry; }
    RowList *rowList() const { return m_rows; }
    // The parts shown for a failure, an empty list and the first load; nullptr until they first show.
    PlainLabel *failureText() const { return m_failureText; }
    MascotEmptyState *emptyState() const { return m_empty; }
    ScreenLoading *loadingBlocks() const { return m_loading; }
    QScrollArea *scrollArea() const { return m_scroll; }

signals:
    void addRequested();
    void retryRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void display(Showing what);
    // The widget that shows what, made the first time it is asked for.
    QWidget *part(Showing what);
    void recolour();

    static constexpr int narrowWidth = 480;

    Showing m_showing = Showing::loading;
    QBoxLayout *m_header;
    QBoxLayout *m_column;
    Texts m_texts;
    QScrollArea *m_scroll;
    QLabel *m_subtitle;
    AddActionButton *m_add;
    RowList *m_rows;
    MascotEmptyState *m_empty = nullptr;
    QWidget *m_failure = nullptr;
    PlainLabel *m_failureText = nullptr;
    QPushButton *m_retry = nullptr;
    ScreenLoading *m_loading = nullptr;
};

} // namespace kivo::ledger
