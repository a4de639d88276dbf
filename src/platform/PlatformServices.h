#pragma once

#include <memory>

namespace trelvo {

class CameraBackend;
class ShareSheet;

// The process-wide platform components. The real ones are created at first
// use; tests put their own in place of what cannot exist on the build machine
// (a camera, a share sheet).
namespace platform {

CameraBackend &cameraBackend();
void setCameraBackend(std::unique_ptr<CameraBackend> backend);

ShareSheet &shareSheet();
void setShareSheet(std::unique_ptr<ShareSheet> sheet);

} // namespace platform
} // namespace trelvo
