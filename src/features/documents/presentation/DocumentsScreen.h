#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/ProviderContainer.h"
#include "features/documents/domain/DocumentItem.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace kivo {

class AddActionButton;
class DocumentListView;
class MascotEmptyState;
class PlainLabel;
class ScreenLoading;

// The user's documents: the list, an upload through the open dialog, a download saved where the
// user chooses, and a deletion. One action at a time: while one runs every button is off.
class DocumentsScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body { loading, failed, empty, list };

    explicit DocumentsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    static const QString deviceFailureText; // "Este dispositivo no pudo completar la operación."
    static const QString uploadedText;
    static const QString loadFailureText; // "No se pudieron cargar los documentos."

    bool isBusy() const { return m_busy; }
    Body body() const;
    AddActionButton *uploadButton() const { return m_upload; }
    DocumentListView *list() const { return m_list; }
    PlainLabel *failureLabel() const { return m_failure; }
    MascotEmptyState *emptyState() const { return m_empty; }

    void upload();
    void download(int row);
    void remove(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const AsyncValue<std::vector<DocumentItem>> &state);
    // Runs one action with the screen busy; its failure becomes a snack bar.
    void guard(std::function<QCoro::Task<>()> action);
    void setBusy(bool busy);
    void say(const QString &text);

    ContainerLink m_link;
    bool m_busy = false;
    QVBoxLayout *m_column;
    AddActionButton *m_upload;
    QStackedWidget *m_stack;
    ScreenLoading *m_loading;
    QWidget *m_failureBox;
    PlainLabel *m_failure;
    MascotEmptyState *m_empty;
    DocumentListView *m_list;
};

} // namespace kivo
