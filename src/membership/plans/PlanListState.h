#pragma once

#include "data/records/Plan.h"
#include "membership/plans/PlanRepository.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace trelvo {

// The plans the plans screen shows, held for the whole run so the section
// comes back with the same list and search, and so the plan pickers of the
// member form and the assign-plan dialog offer what is loaded here.
//
// The value is one of: none (not built yet, or discarded), loading, failed
// (errorText) or loaded (plans, searchText). Not paged: one read returns up
// to 1000 plans. Answers of reads overtaken by a newer one are dropped.
class PlanListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded plans as maps: id, name, description ("" for none), price,
    // duration, is_active, recommended, is_recurring, features (list of texts,
    // or null), price_text ("25.0"), features_text (", "-joined).
    Q_PROPERTY(QVariantList plans READ plans NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)

public:
    // The program's instance lives in AppStateContainer, on the process-wide database.
    explicit PlanListState(QObject *parent);
    PlanListState(LocalDatabase &db, QObject *parent = nullptr);
    static PlanListState *create(QQmlEngine *, QJSEngine *);

    enum class Value
    {
        None,
        Loading,
        Failed,
        Loaded
    };
    Value value() const { return m_value; }
    const QList<Plan> &planList() const { return m_plans; }
    // The loaded plan with this id, or none.
    std::optional<Plan> loadedPlan(const QString &planId) const;

    QVariantList plans() const { return m_maps; }
    bool loading() const { return m_value == Value::Loading; }
    bool hasError() const { return m_value == Value::Failed; }
    QString errorText() const { return m_error; }
    bool loaded() const { return m_value == Value::Loaded; }
    QString searchText() const { return m_searchText; }

    // The operations, awaitable from C++. build and search set the value to
    // loading and read the list. The plan operations write, then rebuild the
    // list from scratch (no search), and rethrow the repository's error.
    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> addPlanAsync(Plan plan);
    QCoro::Task<void> editPlanAsync(Plan plan);
    QCoro::Task<void> deletePlanAsync(QString planId);
    // The form's save (see savePlan): the outcome as {success, error}.
    QCoro::Task<QVariant> savePlanAsync(QVariantMap fields, QString planId);

    // The same for QML (started, not awaited).
    // Builds the value when there is none (screens and pickers call this when shown).
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    // Drops the value; when it had been built, it is built again at once.
    Q_INVOKABLE void discard();

    // The plan form's save. `fields`: name, description, price, duration,
    // features (texts as typed), is_active, recommended. An empty `planId`
    // adds a plan, otherwise the plan with that id is edited. Resolves to
    // {success, error}; the form does not wait for it.
    Q_INVOKABLE QCoro::QmlTask savePlan(const QVariantMap &fields, const QString &planId = {});
    // Resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask deletePlan(const QString &planId);
    // The loaded plan as a map, or an empty map.
    Q_INVOKABLE QVariantMap planById(const QString &planId) const;
    // How every plan picker offers a plan: "Gold (400 ؋)", the price as
    // formatAmount writes it on the plan cards. The name is isolated, so a
    // Persian name does not pull the price and brackets into its
    // right-to-left run.
    Q_INVOKABLE QString choiceText(const QString &name, double price, const QString &currencyCode) const;

    static QVariantMap toMap(const Plan &plan);

    PlanRepository &repository() { return m_repository; }

signals:
    void changed();

private:
    QCoro::Task<void> load(QString text);
    // The plan being edited: from the loaded list, else from the table.
    QCoro::Task<std::optional<Plan>> planForEdit(QString planId);
    void clearValue(Value value);

    PlanRepository m_repository;
    Value m_value = Value::None;
    QList<Plan> m_plans;
    QVariantList m_maps;
    QString m_searchText;
    QString m_error;
    bool m_everBuilt = false;
    // Bumped by every load and discard; older answers are dropped.
    quint64 m_generation = 0;
};

} // namespace trelvo
