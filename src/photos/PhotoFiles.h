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

    // Documents/images/inventory: where product pictures are kept.
    static QString productPicturesFolder();
    // "member", "staff" or "product"; anything else is a member form.
    static FormKind kindFromName(const QString &name);

    // Makes sure the product pictures folder exists (product forms only).
    static QCoro::Task<void> prepare(FormKind kind);
    // The path a chosen picture file becomes on the form: the file itself for
    // member and staff forms; for products a copy in the product pictures
    // folder named by a new UUID and the file's extension. A file that is not
    // a readable picture, or that cannot be copied, throws AppError.
    static QCoro::Task<QString> adopt(QString file, FormKind kind);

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
