#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

namespace trelvo {

// The file side of picking a photo for the member, staff and product forms.
class PhotoFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class FormKind
    {
        Member,
        Staff,
        Product
    };
    Q_ENUM(FormKind)

    explicit PhotoFiles(QObject *parent = nullptr);

    // Where a form's pictures are kept: the photo folder's members, staff or
    // inventory folder (photofolder::root()).
    static QString picturesFolder(FormKind kind);
    // "member", "staff" or "product"; anything else is a member form.
    static FormKind kindFromName(const QString &name);

    // Makes sure the form's pictures folder exists.
    static QCoro::Task<void> prepare(FormKind kind);
    // The path a chosen picture file becomes on the form: a copy in the
    // form's pictures folder named by a new UUID and the file's extension, so
    // the photo stays when the chosen file moves, and travels to other PCs
    // and into backups. A file that is not a readable picture, or that cannot
    // be copied, throws AppError.
    static QCoro::Task<QString> adopt(QString file, FormKind kind);
    // The same copy for a picture already linked from a row (older releases
    // kept the chosen file's own path). Runs on the calling thread.
    static QString copyIn(const QString &file, const QString &folder);

    // A file URL for an Image, empty unless the path lies inside the photo
    // folder: a path from anywhere else (a synced row, a network share) is
    // never opened. Text only, no disk access.
    Q_INVOKABLE static QUrl displayUrl(const QString &path);

    // Where choosing a picture file starts: the user's Pictures folder when
    // it exists, else the home folder.
    Q_INVOKABLE static QUrl pictureFolder();

    // For QML: resolve with {ok: true} or {ok, error}.
    Q_INVOKABLE QCoro::QmlTask prepareFor(const QString &kind) const;
    // For QML: resolve with {ok: true, path} or {ok: false, error}.
    Q_INVOKABLE QCoro::QmlTask adoptFile(const QUrl &file, const QString &kind) const;

private:
    static QCoro::Task<QVariant> prepareResult(FormKind kind);
    static QCoro::Task<QVariant> adoptResult(QString file, FormKind kind);
};

} // namespace trelvo
