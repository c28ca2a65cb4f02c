#pragma once

namespace kivo {

// Whether an image dialog is up or its picked file is still being read. The assistant's window
// host reads it so that it does not close its panel when the focus goes to that dialog. Only
// FileAccess::pickImage raises it, through an ImagePickerFlag.
bool imagePickerOpen();

// Holds imagePickerOpen raised for its lifetime, or until release(): cleared on every way out of the
// pick, also when the coroutine that holds it is destroyed. UI thread only.
class ImagePickerFlag
{
public:
    ImagePickerFlag();
    ~ImagePickerFlag();
    ImagePickerFlag(const ImagePickerFlag &) = delete;
    ImagePickerFlag &operator=(const ImagePickerFlag &) = delete;

    void release();

private:
    bool m_held = true;
};

} // namespace kivo
