#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

// The colour of a card's top band, picked from a text (the member's plan
// names, a plan's name) so that cards of one plan share a colour.
namespace cardcolors {
// A stable 32-bit hash of the text (31 * h + code unit, over UTF-16).
qint32 textHash(const QString &text);
// One of six colours by |hash| mod 6; grey for an empty text.
QColor forText(const QString &text);
} // namespace cardcolors

// The same for QML: CardColors.forText(member.plan_name).
class CardColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QColor forText(const QString &text) const { return cardcolors::forText(text); }
};

} // namespace trelvo
