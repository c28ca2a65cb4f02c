#pragma once

#include "core/kit/ContainerLink.h"
#include "features/team/presentation/LoadViews.h"
#include "features/team/domain/TeamReport.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace kivo {

class CrossFadeStack;

// Rows of a title and a subtitle, painted: however many there are, one widget draws the visible ones.
class ReportRows : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        QString title;
        QString subtitle;
        bool late = false; // a clock in the warning colour in front
    };
    static constexpr int rowHeight = 60;

    explicit ReportRows(QWidget *parent = nullptr);
    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Row> m_rows;
};

// How the team's tasks stand: three totals, the numbers per person and the late tasks.
class TeamReportScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TeamReportScreen(ProviderContainer &container, QWidget *parent = nullptr);

    CrossFadeStack *body() const { return m_body; }
    // While the report shows.
    QLabel *figure(int i) const { return i >= 0 && i < 3 ? m_figures[i] : nullptr; }
    ReportRows *memberRows() const { return m_members; }
    ReportRows *lateRows() const { return m_late; }
    QLabel *lateHeading() const { return m_lateHeading; }

    static QString memberLine(const MemberReport &member);
    static QString lateLine(const OverdueTask &task);
    static const QString loadFailureText; // "No se pudo cargar el informe."

private:
    void follow(const AsyncValue<TeamReport> &state);
    void showReport(const TeamReport &report);

    ContainerLink m_link;
    CrossFadeStack *m_body;
    std::optional<TeamReport> m_shown;
    QLabel *m_figures[3] = { nullptr, nullptr, nullptr };
    ReportRows *m_members = nullptr;
    ReportRows *m_late = nullptr;
    QLabel *m_lateHeading = nullptr;
    LoadViews m_states;
};

} // namespace kivo
