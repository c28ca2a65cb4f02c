#pragma once

#include <QString>

namespace kivo {

// The meeting list views; the wire string is the "view" query of the list request.
enum class MeetingView { upcoming, past };

QString wire(MeetingView view);

} // namespace kivo
