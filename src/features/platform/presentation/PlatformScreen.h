#pragma once

#include "core/kit/ContainerLink.h"
#include "features/platform/data/PlatformOverview.h"
#include "features/platform/presentation/PlatformPanelParts.h"

#include <QWidget>

#include <map>
#include <optional>

class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kivo {

class IconButton;
class NoticeBanner;
class PlainLabel;
class PlanRows;
class ScreenLoading;

// "IA y planes": the month's figures of the AI service, the activity, the cost per model, one row
// per company or personal account with its plan and AI switch, the plans with their editor, and the
// models. It follows the overview; a reload keeps the panel shown.
class PlatformScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body { loading, failed, panel };

    explicit PlatformScreen(ProviderContainer &container, QWidget *parent = nullptr);

    static const QString loadFailureText; // "No se pudo cargar el panel."
    static const QString provisionalText;

    Body body() const;
    IconButton *refreshButton() const { return m_refresh; }
    QPushButton *retryButton() const { return m_retry; }
    PlainLabel *failureLabel() const { return m_failure; }
    CompanyUsageRows *companyRows() const { return m_companyRows; }
    PlanRows *planRows() const { return m_planRows; }
    NoticeBanner *provisionalNotice() const { return m_provisional; }
    // The panel's blocks in order, and a block's facts (nullptr when it has none).
    QList<PanelBlock *> blocks() const;
    FactList *factsOf(const QString &blockTitle) const;
    QScrollArea *scrollArea() const { return m_scroll; }

    // Sends a change of a row's plan or AI status; what is not given keeps the row's value.
    void change(const CompanyUsage &company, std::optional<QString> plan, std::optional<bool> suspended);
    void editPlan(const PlatformPlan &plan);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const AsyncValue<PlatformOverview> &state);
    void showPanel(const PlatformOverview &overview);

    ContainerLink m_link;
    QStackedWidget *m_stack;
    ScreenLoading *m_loading;
    QWidget *m_failureBox;
    PlainLabel *m_failure;
    QPushButton *m_retry;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    IconButton *m_refresh = nullptr;
    NoticeBanner *m_provisional = nullptr;
    CompanyUsageRows *m_companyRows;
    PlanRows *m_planRows = nullptr;
    std::map<QString, RowState> m_rowStates;
};

} // namespace kivo
