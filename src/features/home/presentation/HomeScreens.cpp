/*
 * Registers, per argument type, a factory that makes a new widget under the parent it is given;
 * the overview takes its account from the arguments, while the appearance page uses none of them.
 */
#include "features/home/presentation/HomeScreens.h"

#include "features/home/presentation/AppearanceScreen.h"
#include "features/home/presentation/HomeOverview.h"
#include "features/shell/presentation/ShellScreens.h"

namespace kivo {

void installHomeScreens()
{
    ShellScreens::install<HomeOverviewArgs>([](ProviderContainer &c, const HomeOverviewArgs &a, QWidget *parent) -> QWidget * {
        return new HomeOverview(c, a.account, parent);
    });
    ShellScreens::install<AppearanceScreenArgs>([](ProviderContainer &c, const AppearanceScreenArgs &, QWidget *parent) -> QWidget * {
        return new AppearanceScreen(c, parent);
    });
}

} // namespace kivo
