#pragma once

#include "core/kit/ContainerLink.h"
#include "features/business/domain/BusinessSummary.h"

#include <QWidget>

class QLabel;
class QScrollArea;

namespace kivo {

class PlainLabel;
class ScreenError;
class ScreenLoading;

// "Mi negocio · este mes": the month's sales, expenses and estimated profit (in the accent colour
// from zero up, in the danger colour below), the best sellers and the products low on stock. While
// it reloads it keeps what it showed; it has no buttons of its own.
class BusinessSummaryScreen : public QWidget
{
    Q_OBJECT
public:
    explicit BusinessSummaryScreen(ProviderContainer &container, QWidget *parent = nullptr);

    enum class Showing { loading, summary, failure };
    Showing showing() const { return m_showing; }
    // The parts shown now (nullptr for those the state does not show).
    QWidget *content() const { return m_content; }
    ScreenError *error() const { return m_error; }
    QLabel *profitAmount() const { return m_profit; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow(const AsyncValue<BusinessSummary> &state);
    void showSummary(const BusinessSummary &summary);
    void clear();
    void recolour();

    ContainerLink m_link;
    Showing m_showing = Showing::loading;
    QWidget *m_current = nullptr;
    QWidget *m_content = nullptr;
    ScreenError *m_error = nullptr;
    QLabel *m_profit = nullptr;
    std::optional<double> m_profitValue;
    std::optional<BusinessSummary> m_shown;
    QString m_errorMessage;
};

} // namespace kivo
