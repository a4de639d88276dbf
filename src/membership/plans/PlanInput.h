#pragma once

#include "data/Timestamp.h"
#include "data/records/Plan.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace trelvo::planinput {

// How the plan form's texts become plan fields. Input is never filtered while
// typing; these readings decide what is stored.

// A decimal number; anything else (letters, empty, infinities, NaN) gives 0.
double readPrice(const QString &text);
// A whole number of days; anything else gives 30.
qint64 readDuration(const QString &text);
// Split at every comma, each piece trimmed, empty pieces kept; an empty text
// gives none.
std::optional<QStringList> readFeatures(const QString &text);
// Empty text gives none.
std::optional<QString> readDescription(const QString &text);

// The edit form's initial texts: a plain decimal number (25 -> "25.0") and the
// features joined with ", ".
QString priceText(double price);
QString featuresText(const std::optional<QStringList> &features);

// The form's fields: name, description, price, duration, features (texts as
// typed) and is_active, recommended (booleans).
// A new plan: new id, not recurring, created and updated now.
Plan newPlan(const QVariantMap &fields, const Timestamp &now);
// The plan being edited with the form's values; an emptied description or
// features field keeps the stored value; id, owner, recurrence and creation stay.
Plan editedPlan(const Plan &plan, const QVariantMap &fields, const Timestamp &now);

} // namespace trelvo::planinput
