#include "core/platform/ImagePickerFlag.h"

namespace kivo {

namespace {

// A count rather than a bare flag, so that one pick ending never lowers the flag of another.
int holders = 0;

} // namespace

bool imagePickerOpen()
{
    return holders > 0;
}

ImagePickerFlag::ImagePickerFlag()
{
    ++holders;
}

ImagePickerFlag::~ImagePickerFlag()
{
    release();
}

void ImagePickerFlag::release()
{
    if (m_held) {
        m_held = false;
        --holders;
    }
}

} // namespace kivo
