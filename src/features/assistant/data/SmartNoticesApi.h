#pragma once

#include "core/state/ProviderContainer.h"
#include "features/assistant/data/SmartNotice.h"
#include "features/session/data/BearerApi.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace kivo {

// The client of "/assistant/notices" and "/assistant/plan". Every operation reads the stored token
// first; without one it fails with "not_authenticated" and sends nothing. Request failures arrive as
// the client's ApiFailure, unchanged; answers are read strictly (ReadError on any fault).
class SmartNoticesApi : public BearerApi
{
public:
    using BearerApi::BearerApi;

    QCoro::Task<SmartNoticeList> list() const;
    // The key goes into the path encoded as a URI component, so it stays one segment; "", "." and
    // ".." are refused with "invalid_data" before anything is sent.
    QCoro::Task<> dismiss(QString key) const;
    QCoro::Task<> setCommercialTips(bool on) const;
    QCoro::Task<MyPlan> myPlan() const;
};

// The key as one path segment: everything but letters, digits and - _ . ! ~ * ' ( ) is escaped.
QString noticeKeySegment(const QString &key);

// The one notices client, kept for the whole run.
extern const Provider<std::shared_ptr<SmartNoticesApi>> smartNoticesApiProvider;
// The service's notices and the commercial-tips preference; released when nothing watches them.
extern const QueryProvider<SmartNoticeList> smartNoticesProvider;
// The account's plan and the plans on offer; released when nothing watches them.
extern const QueryProvider<MyPlan> myPlanProvider;

} // namespace kivo
