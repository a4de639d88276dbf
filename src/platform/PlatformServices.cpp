/*
 * Keeps one camera backend and one share sheet for the process, each in a function-local static
 * that its getter fills when it is empty.
 */
#include "platform/PlatformServices.h"

#include "platform/QtCamera.h"
#include "platform/ShareSheet.h"

namespace trelvo::platform {

namespace {

std::unique_ptr<CameraBackend> &cameraSlot()
{
    static std::unique_ptr<CameraBackend> backend;
    return backend;
}

std::unique_ptr<ShareSheet> &shareSlot()
{
    static std::unique_ptr<ShareSheet> sheet;
    return sheet;
}

} // namespace

CameraBackend &cameraBackend()
{
    auto &slot = cameraSlot();
    if (!slot)
        slot = std::make_unique<QtCameraBackend>();
    return *slot;
}

void setCameraBackend(std::unique_ptr<CameraBackend> backend)
{
    // This destroys the previous backend, so references from cameraBackend() must not be used
    // afterwards; after a nullptr the next call creates the real one.
    cameraSlot() = std::move(backend);
}

ShareSheet &shareSheet()
{
    auto &slot = shareSlot();
    if (!slot)
        slot = std::make_unique<SystemShareSheet>();
    return *slot;
}

void setShareSheet(std::unique_ptr<ShareSheet> sheet)
{
    shareSlot() = std::move(sheet);
}

} // namespace trelvo::platform
