/*
 * Names a view for the request; whatever is not upcoming becomes "past".
 */
#include "features/meetings/domain/MeetingView.h"

namespace kivo {

QString wire(MeetingView view)
{
    return view == MeetingView::upcoming ? QStringLiteral("upcoming") : QStringLiteral("past");
}

} // namespace kivo
