/*
 * Turns the plan form's loose field map into Plan records and stored values back into edit texts.
 * newPlan and editedPlan pull each field out by key and pass the texts through the same readers,
 * so adding and editing interpret input alike. Nothing here reports bad input: each reader falls
 * back to a value of its own. The functions keep no state, and the caller supplies the time.
 */
#include "membership/plans/PlanInput.h"

#include "common/NumberText.h"
#include "data/Uuid.h"

namespace trelvo::planinput {

namespace {

QString field(const QVariantMap &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString();
}

bool flag(const QVariantMap &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toBool();
}

} // namespace

double readPrice(const QString &text)
{
    return numbertext::readDecimal(text).value_or(0.0);
}

qint64 readDuration(const QString &text)
{
    bool ok = false;
    // A failed conversion returns 0, so ok has to be asked. Fractions and overflow fail as letters
    // do: " 45 " gives 45, "1.5" gives 30.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : 30;
}

std::optional<QStringList> readFeatures(const QString &text)
{
    // Splitting an empty text would give a list of one empty piece, not none. "a, b,,c" gives a,
    // b, an empty piece and c.
    if (text.isEmpty())
        return std::nullopt;
    QStringList features = text.split(QLatin1Char(','));
    for (QString &feature : features)
        feature = feature.trimmed();
    return features;
}

std::optional<QString> readDescription(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString priceText(double price)
{
    return numbertext::decimalText(price);
}

QString featuresText(const std::optional<QStringList> &features)
{
    return features ? features->join(QStringLiteral(", ")) : QString();
}

Plan newPlan(const QVariantMap &fields, const Timestamp &now)
{
    Plan plan;
    plan.id = newId();
    plan.name = field(fields, "name");
    plan.description = readDescription(field(fields, "description"));
    plan.price = readPrice(field(fields, "price"));
    plan.duration = readDuration(field(fields, "duration"));
    plan.is_recurring = false;
    plan.is_active = flag(fields, "is_active");
    plan.recommended = flag(fields, "recommended");
    plan.features = readFeatures(field(fields, "features"));
    plan.created_at = now;
    plan.updated_at = now;
    return plan;
}

Plan editedPlan(const Plan &plan, const QVariantMap &fields, const Timestamp &now)
{
    Plan::Changes changes;
    changes.name = field(fields, "name");
    changes.description = readDescription(field(fields, "description"));
    changes.price = readPrice(field(fields, "price"));
    changes.duration = readDuration(field(fields, "duration"));
    // The form has no recurrence field, so the stored flag is carried over.
    changes.is_recurring = plan.is_recurring;
    changes.is_active = flag(fields, "is_active");
    changes.recommended = flag(fields, "recommended");
    changes.features = readFeatures(field(fields, "features"));
    changes.updated_at = now;
    return plan.copyWith(changes);
}

} // namespace trelvo::planinput
