#pragma once

#include "core/kit/ContainerLink.h"
#include "core/state/AsyncValue.h"
#include "features/assistant/data/SmartNotice.h"

#include <QWidget>

#include <optional>

namespace kivo {

class KivoSwitch;

// The settings page of the plan: which plan applies and at what price, the plans on offer with
// their quotas, how to change plan (the service's text), and the commercial-tips switch while the
// notices have a value. It changes no plan.
class MyPlanScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { loading, error, plan };

    MyPlanScreen(ProviderContainer &container, QWidget *parent = nullptr);

    Shown shown() const { return m_shown; }
    QWidget *content() const { return m_content; }
    // The tips switch, or nullptr while the notices have no value.
    KivoSwitch *tipsSwitch() const { return m_tips; }

    // "Gratis" for a trial; else "US$ 19/mes", "US$ 9,50/mes"; a price that is no decimal number is
    // shown as it comes.
    static QString price(const PublicPlan &plan);
    // 1000000 as "1.000.000".
    static QString thousands(qint64 n);

private:
    void followPlan(const AsyncValue<MyPlan> &state);
    void followNotices(const AsyncValue<SmartNoticeList> &state);
    void replace(QWidget *content, Shown shown);
    QWidget *buildPlan(const MyPlan &plan);
    void setTips(bool on);

    ContainerLink m_link;
    Shown m_shown = Shown::loading;
    QWidget *m_content = nullptr;
    std::optional<MyPlan> m_plan;
    QString m_errorText;
    QWidget *m_tipsSlot = nullptr;
    KivoSwitch *m_tips = nullptr;
    bool m_tipsBusy = false;
};

} // namespace kivo
