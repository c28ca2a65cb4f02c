#pragma once

#include <QImage>

namespace kivo::test {

// The pixels of actual that differ from expected's at the same place (over actual's size).
inline int differingPixels(const QImage &actual, const QImage &expected)
{
    int differ = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differ += actual.pixel(x, y) != expected.pixel(x, y);
    return differ;
}

} // namespace kivo::test
