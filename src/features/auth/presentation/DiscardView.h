#pragma once

namespace kivo {

// Takes a view off the screen; it goes once the event that led here is over (it may be the sender).
template<typename W>
void discard(W &view)
{
    if (view) {
        view->hide();
        view->deleteLater();
    }
    view = nullptr;
}

} // namespace kivo
