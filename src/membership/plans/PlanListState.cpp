/*
 * Keeps the list of plans in step with the database and hands it to QML as ready-made maps. Every
 * read goes through load, which clears the old value, awaits the repository and publishes the
 * answer only if no later load or discard has raised m_generation. Adding, editing and deleting
 * first await their write and then start an unfiltered read, so the list shows what was stored
 * rather than a local patch. Form saves pass through planinput before they reach those operations.
 */
#include "membership/plans/PlanListState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "membership/plans/PlanInput.h"
#include "settings/Formatting.h"
#include "ui/QmlAnswer.h"

namespace trelvo {

PlanListState::PlanListState(QObject *parent) : PlanListState(LocalDatabase::instance(), parent) {}

PlanListState::PlanListState(LocalDatabase &db, QObject *parent) : QObject(parent), m_repository(db) {}

PlanListState *PlanListState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<PlanListState>();
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

// A missing feature list becomes a JavaScript null, which QML can tell from an empty list; an
// invalid QVariant would arrive as undefined.
QVariantMap PlanListState::toMap(const Plan &p)
{
    return {
        {QStringLiteral("id"), p.id},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("description"), p.description.value_or(QString())},
        {QStringLiteral("price"), p.price},
        {QStringLiteral("duration"), p.duration},
        {QStringLiteral("is_active"), p.is_active},
        {QStringLiteral("recommended"), p.recommended},
        {QStringLiteral("is_recurring"), p.is_recurring},
        {QStringLiteral("features"), p.features ? QVariant(*p.features) : QVariant::fromValue(nullptr)},
        {QStringLiteral("price_text"), planinput::priceText(p.price)},
        {QStringLiteral("features_text"), planinput::featuresText(p.features)},
    };
}

std::optional<Plan> PlanListState::loadedPlan(const QString &planId) const
{
    for (const Plan &p : m_plans) {
        if (p.id == planId)
            return p;
    }
    return std::nullopt;
}

QVariantMap PlanListState::planById(const QString &planId) const
{
    const std::optional<Plan> plan = loadedPlan(planId);
    return plan ? toMap(*plan) : QVariantMap();
}

// Empties both lists together, since m_maps mirrors m_plans entry by entry. m_searchText is left
// to the caller, which sets it before the signal goes out.
void PlanListState::clearValue(Value value)
{
    m_value = value;
    m_plans.clear();
    m_maps.clear();
    m_error.clear();
    emit changed();
}

QCoro::Task<void> PlanListState::load(QString text)
{
    // The local copy is compared after the await: if search A takes number 4 and search B number
    // 5, A's late answer finds 5 and leaves without touching the list.
    const quint64 generation = ++m_generation;
    m_everBuilt = true;
    m_searchText = text;
    clearValue(Value::Loading);
    std::optional<QList<Plan>> plans;
    QString error;
    try {
        auto task = m_repository.listPlans(std::move(text));
        plans = co_await std::move(task);
    } catch (const std::exception &e) {
        // A failed read ends as Value::Failed and does not throw, so a write whose reread fails
        // still counts as done.
        error = trelvo::errorText(e);
    }
    if (generation != m_generation)
        co_return; // a newer read or a discard took over
    if (plans) {
        m_value = Value::Loaded;
        m_plans = std::move(*plans);
        m_maps.reserve(m_plans.size());
        for (const Plan &p : std::as_const(m_plans))
            m_maps.append(toMap(p));
    } else {
        m_value = Value::Failed;
        m_error = error;
    }
    emit changed();
}

QCoro::Task<void> PlanListState::build()
{
    return load(QString());
}

QCoro::Task<void> PlanListState::searchAsync(QString text)
{
    return load(std::move(text));
}

QCoro::Task<void> PlanListState::addPlanAsync(Plan plan)
{
    auto write = m_repository.insert(std::move(plan));
    // A failed write throws here, which skips the rebuild and leaves the current list and search
    // as they are.
    co_await std::move(write);
    auto again = build();
    co_await std::move(again);
}

QCoro::Task<void> PlanListState::editPlanAsync(Plan plan)
{
    auto write = m_repository.update(std::move(plan));
    co_await std::move(write);
    auto again = build();
    co_await std::move(again);
}

QCoro::Task<void> PlanListState::deletePlanAsync(QString planId)
{
    auto write = m_repository.remove(std::move(planId));
    co_await std::move(write);
    auto again = build();
    co_await std::move(again);
}

QCoro::Task<std::optional<Plan>> PlanListState::planForEdit(QString planId)
{
    if (std::optional<Plan> loaded = loadedPlan(planId))
        co_return loaded;
    auto lookup = m_repository.findById(std::move(planId));
    co_return co_await std::move(lookup);
}

void PlanListState::ensureLoaded()
{
    // Only None starts a read; a failed value is not retried here. The task runs up to its first
    // suspension at once, so the value is already Loading when a second caller asks.
    if (m_value == Value::None)
        build();
}

void PlanListState::search(const QString &text)
{
    searchAsync(text);
}

void PlanListState::discard()
{
    ++m_generation;
    const bool rebuild = m_everBuilt;
    m_searchText.clear();
    clearValue(Value::None);
    if (rebuild)
        build();
}

QCoro::Task<QVariant> PlanListState::savePlanAsync(QVariantMap fields, QString planId)
{
    if (planId.isEmpty()) {
        auto add = qmlanswer::of(addPlanAsync(planinput::newPlan(fields, Timestamp::now())));
        co_return co_await std::move(add);
    }
    std::optional<Plan> plan;
    // Stands when the lookup finds no row; an exception replaces it with its own text.
    QString error = QStringLiteral("Plan not found");
    try {
        auto lookup = planForEdit(std::move(planId));
        plan = co_await std::move(lookup);
    } catch (const std::exception &e) {
        error = trelvo::errorText(e);
    }
    if (!plan)
        co_return QVariant(qmlanswer::outcome(false, error));
    auto edit = qmlanswer::of(editPlanAsync(planinput::editedPlan(*plan, fields, Timestamp::now())));
    co_return co_await std::move(edit);
}

QCoro::QmlTask PlanListState::savePlan(const QVariantMap &fields, const QString &planId)
{
    return savePlanAsync(fields, planId);
}

QCoro::QmlTask PlanListState::deletePlan(const QString &planId)
{
    return qmlanswer::of(deletePlanAsync(planId));
}

QString PlanListState::choiceText(const QString &name, double price, const QString &currencyCode) const
{
    // U+2068 opens the isolate and U+2069 closes it; both are invisible and must stay paired.
    return QChar(0x2068) + name + QChar(0x2069) + QStringLiteral(" (") + formatAmount(currencyCode, price) +
           QLatin1Char(')');
}

} // namespace trelvo
