#pragma once

#include <QString>

namespace trelvo {

// A new version-4 UUID in its 36-character lower-case text form. The 16 bytes
// come from QRandomGenerator::system() as four 32-bit values, each stored low
// byte first; then the version (4) and variant (10) bits are set.
QString newId();

} // namespace trelvo
