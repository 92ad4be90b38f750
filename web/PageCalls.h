#pragma once
// What the page asks of the running app (web/PageCalls.cpp); this part runs in the frame loop.

namespace lianzi::web {

// While the storage alert is wanted and not dismissed, it shows over whatever screen runs (a new
// screen replaces the one it was shown on).
void keepStorageAlertShown();

}  // namespace lianzi::web
