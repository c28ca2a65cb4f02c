#pragma once

#include <QString>

namespace kivo {

// Where the application's assets (pictures, sounds) are found: the folder named by KIVO_ASSET_DIR
// when it is set (tests, the gallery, a run from the build tree), else "assets" beside the
// executable, where the build copies them.
class AssetPaths
{
public:
    static QString directory();
    // The file of an asset named as the app names it: "assets/mascot/official/feliz.png" is
    // "mascot/official/feliz.png" inside directory(). A name without the leading "assets/" is taken
    // as relative to the folder too.
    static QString resolve(const QString &assetPath);
};

} // namespace kivo
