#pragma once

#include "core/network/ApiFailure.h"
#include "core/state/AsyncValue.h"
#include "features/companion/domain/MascotExpression.h"
#include "features/personal/presentation/PersonalRow.h"

#include <QWidget>

#include <vector>

class QStackedLayout;

namespace kivo {

class AddActionButton;
class MascotEmptyState;
class PersonalRowList;
class PlainLabel;
class ScreenError;
class ScreenLoading;

// What a personal page says about itself.
struct PersonalPageTexts
{
    QString title;
    QString addLabel;
    QString emptyText;
    MascotExpression emptyExpression = MascotExpression::note;
};

// The one layout of the personal pages: the title with the add button above the body, which is the
// list of rows or the state of the list (empty, loading, failed). With a header (the month grid)
// the whole body scrolls as one list, the header first, and the states are shown under it in
// boxes of their own height.
class PersonalListPage : public QWidget
{
    Q_OBJECT
public:
    enum class Body { loading, empty, rows, error };

    explicit PersonalListPage(PersonalPageTexts texts, QWidget *header = nullptr, QWidget *parent = nullptr);

    // Follows the state of a list: loading (also while it reloads), its failure, or its rows.
    template<typename T, typename ToRow>
    void follow(const AsyncValue<std::vector<T>> &state, ToRow toRow)
    {
        if (state.isLoading()) {
            showLoading();
        } else if (state.hasError()) {
            showError(failureMessage(state.error(), loadFailureText));
        } else {
            std::vector<PersonalRow> rows;
            rows.reserve(state.value().size());
            for (const T &item : state.value())
                rows.push_back(toRow(item));
            showRows(std::move(rows));
        }
    }

    void showLoading();
    void showError(const QString &message);
    void showRows(std::vector<PersonalRow> rows);

    Body body() const { return m_body; }
    const PersonalPageTexts &texts() const { return m_texts; }
    PlainLabel *titleLabel() const { return m_title; }
    AddActionButton *addButton() const { return m_add; }
    PersonalRowList *list() const { return m_list; }
    QWidget *header() const { return m_header; }
    // The widget of the state shown now (nullptr while the rows show).
    QWidget *stateWidget() const { return m_state; }

    // The text of a list that could not be read.
    static const QString loadFailureText; // "No se pudo cargar."
    static constexpr int headerLoadingHeight = 80;
    static constexpr int headerErrorHeight = 200;

signals:
    void addRequested();
    void retryRequested();

private:
    void showState(Body body, QWidget *state, int headerBoxHeight);

    PersonalPageTexts m_texts;
    QWidget *m_header;
    PlainLabel *m_title;
    AddActionButton *m_add;
    QStackedLayout *m_stack;
    PersonalRowList *m_list;
    QWidget *m_state = nullptr;
    Body m_body = Body::loading;
    bool m_started = false;
};

} // namespace kivo
