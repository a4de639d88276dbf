#pragma once

#include <QString>
#include <QStringList>

namespace trelvo::synctables {

// The tables that take part, in the order of both the upload and the download.
const QStringList &all();
// The tables whose rows carry a photo (photo_path / online_photo_path).
const QStringList &withPhotos();
bool hasPhotos(const QString &table);
// The column that ties a row to the signed-in account: "id" for users (their
// own row), "user_id" everywhere else.
QString ownerColumn(const QString &table);

} // namespace trelvo::synctables
