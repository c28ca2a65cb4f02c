// The tray's picture, in a program of its own: nothing else has loaded an image plugin before it.
#include "core/platform/AssetPaths.h"
#include "core/platform/DesktopTrayService.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>

#include <dlfcn.h>

using namespace kivo;

namespace {
bool imagePluginLoaded(const char *name)
{
    const QByteArray path = (QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/" + name).toLocal8Bit();
    void *lib = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (lib)
        dlclose(lib);
    return lib != nullptr;
}
} // namespace

// The tray's picture is the toolkit's icon of the file at every size a tray asks for, and reading
// it loads none of the image plugins.
TEST(TrayPicture, IsTheToolkitsIconOfTheFile)
{
    const char *plugins[] = { "libqgif.so", "libqjpeg.so", "libqico.so", "libqsvg.so" };
    for (const char *p : plugins)
        ASSERT_FALSE(imagePluginLoaded(p)) << p;
    const QIcon ours = trayPicture();
    for (const char *p : plugins)
        EXPECT_FALSE(imagePluginLoaded(p)) << p;
    const QIcon toolkit(AssetPaths::resolve(QStringLiteral("assets/tray/tray.png")));
    ASSERT_FALSE(toolkit.isNull());
    EXPECT_EQ(ours.availableSizes(), toolkit.availableSizes());
    for (int side : { 16, 22, 24, 32, 48, 64, 128, 256 })
        for (qreal ratio : { 1.0, 1.5, 2.0 })
            for (QIcon::Mode mode : { QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected }) {
                const QImage a = ours.pixmap(QSize(side, side), ratio, mode).toImage();
                const QImage b = toolkit.pixmap(QSize(side, side), ratio, mode).toImage();
                ASSERT_FALSE(b.isNull());
                EXPECT_EQ(a, b) << side << " " << ratio << " " << int(mode);
                EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio());
            }
}
