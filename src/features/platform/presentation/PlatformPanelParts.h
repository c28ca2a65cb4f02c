#pragma once

#include <QMenu>
#include <QPointer>

#include "features/platform/data/PlatformOverview.h"
#include "core/widgets/PaintedRows.h"

#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTextLayout;

namespace kivo {

// "1.234.567": a whole number with "." before every group of three digits.
QString groupedNumber(qint64 n);
// "US$ 12.5000": four decimals, "." as the point, no grouping.
QString usd(double amount);
// The shortest text that reads back as the same real, a whole value keeping ".0" (0.15, 2.0).
QString shortestReal(double value);
// The mode's label: "Simulado (sin llamadas reales)", "Pruebas con proveedores reales",
// "Producción", or the mode as it came.
QString modeLabel(const QString &mode);

// A framed card with a bold title over its children.
class PanelBlock : public QWidget
{
    Q_OBJECT
public:
    explicit PanelBlock(const QString &title, QWidget *parent = nullptr);
    void add(QWidget *child);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// Facts as wrapping lines: the label and ":" in the muted colour, then the value. One widget for any
// number of facts; service text in them is shown as plain text.
class FactList : public QWidget
{
    Q_OBJECT
public:
    using Fact = std::pair<QString, QString>;
    explicit FactList(std::vector<Fact> facts, QWidget *parent = nullptr);

    const std::vector<Fact> &facts() const { return m_facts; }
    // The value of the first fact with this label, if any.
    std::optional<QString> value(const QString &label) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Fact> m_facts;
};

// The state of a company row that belongs to the row: busy while its change runs, and the message
// of its last failed change (kept until the next one).
struct RowState
{
    bool busy = false;
    std::optional<QString> error;
};

// The rows of "Empresas y cuentas": name, figures, the plan choice among the plans of the row's
// kind and the AI switch. The rows show the service's state; a change shows once the overview has
// loaded again.
class CompanyUsageRows : public PaintedRows
{
    Q_OBJECT
public:
    enum Zones { planZone = 1, switchZone = 2 };

    explicit CompanyUsageRows(QWidget *parent = nullptr);

    void setData(std::vector<CompanyUsage> companies, std::vector<PlatformPlan> plans);
    void setStates(const std::map<QString, RowState> *states);
    const std::vector<CompanyUsage> &companies() const { return m_companies; }

    // The plans offered to a row, in the overview's order.
    std::vector<PlatformPlan> plansFor(const CompanyUsage &company) const;
    // The chosen plan's label, or nothing when the row's plan is not offered.
    std::optional<QString> selectedPlanLabel(int row) const;
    static QString title(const CompanyUsage &company);
    static QString figures(const CompanyUsage &company);
    static QString switchLabel(const CompanyUsage &company);
    RowState state(int row) const;
    QMenu *openMenu() const { return m_menu; }

    int rowHeight(int row, int width) const override;
    void paintRow(QPainter &p, const QRect &rect, int row) const override;
    std::vector<Zone> zones(int row, int width) const override;

signals:
    void planChosen(const CompanyUsage &company, const QString &plan);
    void suspensionChosen(const CompanyUsage &company, bool suspended);

private:
    void openPlans(int row);

    std::vector<CompanyUsage> m_companies;
    std::vector<PlatformPlan> m_plans;
    const std::map<QString, RowState> *m_states = nullptr;
    // Cleared by the menu itself when it goes (it deletes itself on close).
    QPointer<QMenu> m_menu;
};

// The rows of "Planes": label and kind, price and tokens, and an edit button.
class PlanRows : public PaintedRows
{
    Q_OBJECT
public:
    enum Zones { editZone = 1 };
    explicit PlanRows(std::vector<PlatformPlan> plans, QWidget *parent = nullptr);

    const std::vector<PlatformPlan> &plans() const { return m_plans; }
    static QString title(const PlatformPlan &plan);
    static QString subtitle(const PlatformPlan &plan);

    int rowHeight(int row, int width) const override;
    void paintRow(QPainter &p, const QRect &rect, int row) const override;
    std::vector<Zone> zones(int row, int width) const override;

signals:
    void editRequested(const PlatformPlan &plan);

private:
    std::vector<PlatformPlan> m_plans;
};

} // namespace kivo
