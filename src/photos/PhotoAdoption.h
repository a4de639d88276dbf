#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace trelvo {

class LocalDatabase;

// Brings the pictures that rows still link from outside the photo folder
// into it, once at start: files chosen before pictures were copied (a USB
// stick, Downloads), and the Documents/images folder of older releases. A
// linked file that is a readable picture is copied in (moved, when it lies in
// `oldImagesFolder`) and the row points at the copy; a row whose picture had
// never reached the backend is marked changed so it uploads. Links to
// missing files stay as they are (the stick may come back), and anything
// else (a network path, a file that is not a picture) is never read.
// Returns how many rows now point inside; failures are logged, never thrown.
QCoro::Task<int> adoptOutsidePhotos(LocalDatabase &database, QString photoRoot, QString oldImagesFolder);

// <Documents>/images: where older releases kept downloaded and product pictures.
QString oldImagesFolder();

} // namespace trelvo
