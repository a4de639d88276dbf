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
// downloaded copies in <Documents>/images/<table>/.
class PhotoSync
{
public:
    // `documentsFolder`: where images/<table>/ go; empty: the user's Documents.
    PhotoSync(LocalDatabase &database, CloudClient &cloud, QString documentsFolder = {});

    QString documentsFolder() const { return m_documents; }

    // Before a row's upload: stores its picture and returns the row with the
    // new online_photo_path (also set on the local row, nothing else changed).
    // A row without a user, path or file goes on unchanged; a storage failure
    // throws (the table's upload fails).
    QCoro::Task<Row> uploadPhoto(QString table, Row row, std::optional<QString> userId);

    // Before a downloaded row's merge: fetches its picture into the local
    // folder and returns the row with photo_path pointing there. Never throws:
    // on any failure the row comes back as it arrived.
    QCoro::Task<QJsonObject> downloadPhoto(QString table, QJsonObject row, std::optional<QString> userId);

    // "<id>_<ms><.ext>": the file's extension with its dot, nothing without one.
    static QString objectName(const QString &id, qint64 msSinceEpoch, const QString &filePath);
    // The object a public address names: its last path segment, decoded. None
    // for an address without a usable one ("", "." or "..").
    static std::optional<QString> objectNameFromUrl(const QString &url);
    // "<id>_<object name>" reduced to one safe file name: no path separators,
    // no "..", no drive letters or characters Windows refuses.
    static QString localFileName(const QString &id, const QString &objectName);
    // The MIME type of a file by its extension; application/octet-stream when unknown.
    static QString mimeTypeFor(const QString &filePath);

private:
    QCoro::Task<QString> fetchInto(QString table, QString id, QString objectName, QString bucket);

    LocalDatabase &m_database;
    CloudClient &m_cloud;
    QString m_documents;
};

} // namespace trelvo
