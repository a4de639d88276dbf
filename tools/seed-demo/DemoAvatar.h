#pragma once

#include <QByteArray>
#include <QImage>

namespace trelvo::demo {

// A member's portrait for the demo gym: a stylised head and shoulders on a
// soft background. `look` picks the colours and the hair (short, bearded,
// long or under a headscarf for a woman); the same look gives the same
// picture. `size` pixels square. Draws no text, so no fonts are needed.
QImage demoAvatar(bool woman, quint32 look, int size = 256);

// The portrait as PNG bytes.
QByteArray demoAvatarPng(bool woman, quint32 look, int size = 256);

} // namespace trelvo::demo
