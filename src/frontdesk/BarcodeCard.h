#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

class ShareSheet;

// A member's card: the QR code of the member's `uuid` (level L), the name and
// "UUID: ...", drawn once as a 400-pixel-wide picture that the dialog shows
// and that Download and Share write as the same PNG.
class BarcodeCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The member as a map with `name` and `uuid` (`id` stands in for an
    // empty `uuid`).
    Q_PROPERTY(QVariant member READ member WRITE setMember NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString uuid READ uuid NOTIFY changed)
    Q_PROPERTY(QImage image READ image NOTIFY changed)
    // Where the save dialog starts: the user's Documents folder.
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)

public:
    static constexpr int kWidth = 400;

    explicit BarcodeCard(QObject *parent = nullptr);

    QVariant member() const { return m_member; }
    void setMember(const QVariant &member);
    void setMember(const QString &name, const QString &uuid);
    QString name() const { return m_name; }
    QString uuid() const { return m_uuid; }
    QImage image() const { return m_image; }
    QByteArray png() const { return m_png; }

    // The picture of the card.
    static QImage render(const QString &name, const QString &uuid);
    // The member's name as part of a file name: every blank becomes "_", and
    // so does every character a file name cannot hold (path separators,
    // : * ? " < > | and control characters).
    static QString fileNamePart(const QString &name);
    // "barcode_<name>_<milliseconds since 1970 UTC>.png"
    static QString downloadFileName(const QString &name, qint64 msecsSinceEpoch);
    // "barcode_<name>.png"
    static QString shareFileName(const QString &name);

    Q_INVOKABLE QString suggestedDownloadName() const;
    // The suggested file in `folder` as a URL built from the local path, so
    // a "#", "?" or "%" in the member's name stays part of the file name.
    Q_INVOKABLE QUrl suggestedDownloadFile(const QUrl &folder) const;
    static QUrl fileIn(const QUrl &folder, const QString &fileName);
    static QUrl documentsFolder();

    // Writes the PNG to `path`, replacing a file there; returns the path.
    QCoro::Task<QString> saveTo(QString path) const;
    // Writes the PNG under the share name into a private folder of this run
    // (removed when the program ends) and hands it to the share sheet with
    // `text`; returns the file's path.
    QCoro::Task<QString> shareWith(ShareSheet &sheet, QString text) const;

    // For the dialog: each resolves with {ok, path} or {ok: false, error},
    // after writing the failure to the diagnostic log.
    Q_INVOKABLE QCoro::QmlTask download(const QUrl &file) const;
    Q_INVOKABLE QCoro::QmlTask share(const QString &text) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<QVariant> downloadResult(QString path) const;
    QCoro::Task<QVariant> shareResult(QString text) const;

    QVariant m_member;
    QString m_name;
    QString m_uuid;
    QImage m_image;
    QByteArray m_png;
};

} // namespace trelvo
