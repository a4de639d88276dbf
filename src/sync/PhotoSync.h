#pragma once

#include "data/Row.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace trelvo {

class CloudClient;
class LocalDatabase;

// Moves the pictures of photo rows (members, inventory, staff) between this PC
// and the backend's object storage: one bucket per account (named by its id),
// objects "<row id>_<ms since 1970 UTC><.ext>" at the bucket's top level, and
// downloaded copies in <photo folder>/<table>/.
//
// photo_path never travels: it names a file on this PC. Only a download into
// the photo folder sets it, and only a file inside the photo folder goes up.
class PhotoSync
{
public:
    // `photoFolder`: where <table>/ go; empty: photofolder::root().
    PhotoSync(LocalDatabase &database, CloudClient &cloud, QString photoFolder = {});

    QString photoFolder() const { return m_root; }

    // Before a row's upload: stores its picture and returns the row with the
    // new online_photo_path (also set on the local row, nothing else changed)
    // and without photo_path. A row without a user, or whose path names no
    // file inside the photo folder, goes on without a new address; a storage
    // failure throws (the table's upload fails).
    QCoro::Task<Row> uploadPhoto(QString table, Row row, std::optional<QString> userId);

    // Before a downloaded row's merge: fetches its picture into the photo
    // folder and returns the row with photo_path pointing there. Whatever
    // photo_path the server sent is dropped, so on any failure the local
    // row's own path stays. Never throws.
    QCoro::Task<QJsonObject> downloadPhoto(QString table, QJsonObject row, std::optional<QString> userId);

    // "<id>_<ms><.ext>": the file's extension with its dot, nothing without one.
    static QString objectName(const QString &id, qint64 msSinceEpoch, const QString &filePath);
    // The object a public address names: its last path segment, decoded. None
    // for an address without a usable one ("", "." or "..").
    static std::optional<QString> objectNameFromUrl(const QString &url);
    // "<id>_<object name>" reduced to one safe file name: no path separators,
    // no "..", no drive letters or characters Windows refuses, at most 200
    // bytes of UTF-8 with the extension kept.
    static QString localFileName(const QString &id, const QString &objectName);
    // The MIME type of a file by its extension; application/octet-stream when unknown.
    static QString mimeTypeFor(const QString &filePath);

private:
    QCoro::Task<QString> fetchInto(QString table, QString id, QString objectName, QString bucket);

    LocalDatabase &m_database;
    CloudClient &m_cloud;
    QString m_root;
};

} // namespace trelvo
