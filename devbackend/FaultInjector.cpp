/*
 * Turns JSON fault descriptions into rules, keeps them in a list, and decides which rule, if any,
 * takes a request. One mutex guards the list, the counters inside its rules and the next id. Rules
 * are tried in the order they were added, and callers get copies, so a rule may leave the list
 * while its effect is still being carried out.
 */
#include "FaultInjector.h"

#include <QMutexLocker>

namespace trelvo::devbackend {

namespace {

struct ActionName
{
    FaultRule::Action action;
    const char *name;
};

// Read in both directions: an action missing here could not be requested by name and would be
// listed with an empty one.
constexpr ActionName kActions[] = {
    {FaultRule::Action::Status, "status"},        {FaultRule::Action::StatusAfter, "status-after"},
    {FaultRule::Action::Delay, "delay"},          {FaultRule::Action::Drop, "drop"},
    {FaultRule::Action::DropAfter, "drop-after"}, {FaultRule::Action::HoldCommit, "hold-commit"},
};

} // namespace

// Stops at the first failed check, with the reason in error, which must not be null. Fields that
// are absent or of the wrong JSON type take the fallback given to the lookup; only the path has
// none that passes.
std::optional<FaultRule> FaultRule::fromJson(const QJsonObject &json, QString *error)
{
    FaultRule rule;
    rule.method = json.value(QLatin1String("method")).toString(QStringLiteral("*")).toUpper().toUtf8();
    rule.pathPrefix = json.value(QLatin1String("path")).toString().toUtf8();
    if (!rule.pathPrefix.startsWith('/')) {
        *error = QStringLiteral("\"path\" must be a path prefix starting with \"/\".");
        return std::nullopt;
    }
    const QString action = json.value(QLatin1String("action")).toString(QStringLiteral("status"));
    bool known = false;
    for (const ActionName &a : kActions) {
        if (action == QLatin1String(a.name)) {
            rule.action = a.action;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("Unknown fault action \"%1\".").arg(action);
        return std::nullopt;
    }
    rule.status = json.value(QLatin1String("status")).toInt(500);
    rule.delayMs = json.value(QLatin1String("delayMs")).toInt(0);
    rule.times = json.value(QLatin1String("times")).toInt(1);
    rule.skip = json.value(QLatin1String("skip")).toInt(0);
    // A times of 0 is refused because take() retires a rule only when times is positive, so 0
    // would act without end, like -1.
    if (rule.status < 100 || rule.status > 599 || rule.delayMs < 0 || rule.delayMs > 600000 ||
        rule.times == 0 || rule.times < -1 || rule.skip < 0) {
        *error = QStringLiteral("\"status\", \"delayMs\", \"times\" or \"skip\" is out of range.");
        return std::nullopt;
    }
    return rule;
}

QJsonObject FaultRule::toJson() const
{
    QString actionName;
    for (const ActionName &a : kActions) {
        if (a.action == action)
            actionName = QLatin1String(a.name);
    }
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("method"), QString::fromUtf8(method)},
                       {QStringLiteral("path"), QString::fromUtf8(pathPrefix)},
                       {QStringLiteral("action"), actionName},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("delayMs"), delayMs},
                       {QStringLiteral("times"), times},
                       {QStringLiteral("skip"), skip},
                       {QStringLiteral("hits"), hits}};
}

int FaultInjector::add(FaultRule rule)
{
    QMutexLocker lock(&m_mutex);
    // Replaces any id the caller set. The count goes on after clear(), so old ids do not come
    // back.
    rule.id = m_nextId++;
    m_rules.append(rule);
    return rule.id;
}

void FaultInjector::clear()
{
    QMutexLocker lock(&m_mutex);
    m_rules.clear();
}

QJsonArray FaultInjector::list() const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray rules;
    for (const FaultRule &rule : m_rules)
        rules.append(rule.toJson());
    return rules;
}

std::optional<FaultRule> FaultInjector::take(const QByteArray &method, const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        FaultRule &rule = m_rules[i];
        if ((rule.method != "*" && rule.method != method) || !path.startsWith(rule.pathPrefix))
            continue;
        // A skipped match moves on to later rules, which may still take the same request. With
        // skip 2 and times 1, two matches pass, the third is taken and the rule goes.
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        ++rule.hits;
        // Copied before removeAt(), which would leave the reference dangling.
        const FaultRule taken = rule;
        if (rule.times > 0 && rule.hits >= rule.times)
            m_rules.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

} // namespace trelvo::devbackend
