/*
 * Judges a member's e-mail by its shape alone and words the refusal.
 */
#include "membership/members/MemberRules.h"

#include <QRegularExpression>

namespace trelvo::members {

QString invalidEmailError()
{
    return QStringLiteral("Please enter a valid email");
}

bool emailAcceptable(const QString &email)
{
    static const QRegularExpression shape(QStringLiteral(R"(^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$)"));
    const QString trimmed = email.trimmed();
    return trimmed.isEmpty() || shape.match(trimmed).hasMatch();
}

} // namespace trelvo::members
