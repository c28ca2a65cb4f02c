#pragma once

namespace kivo {

// Called first in main, before any thread starts. On Linux without TZ, glibc checks /etc/localtime
// again on every local-time conversion, and the lists convert thousands of moments; pointing TZ at
// the zone file keeps every daylight-saving change and checks it once. Elsewhere it does nothing:
// Windows' C runtime would read that value as UTC.
void pinLocalTimeZone();

} // namespace kivo
