#pragma once

#include "data/LocalDatabase.h"
#include "data/queries/PagedQuery.h"
#include "data/records/Equipment.h"
#include "data/records/InventoryItem.h"
#include "data/records/Locker.h"
#include "data/records/Plan.h"
#include "data/records/StaffMember.h"

#include <optional>

namespace trelvo {

// Reads of `equipment` for the screens.
class EquipmentQueries
{
public:
    explicit EquipmentQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}
    // 100 rows from `offset`, "purchase_date DESC"; search over name and description.
    QCoro::Task<QList<Equipment>> page(QString search, qint64 offset) const;
    QCoro::Task<qint64> count(QString search) const;
    queries::PagedSource<Equipment> pagedSource() const;

private:
    LocalDatabase *m_db;
};

// Reads of `inventory` (the shop's products).
class ProductQueries
{
public:
    explicit ProductQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}
    // 100 rows from `offset`, "created_at DESC"; search over product_name.
    // Loading more does not count again (queries::Recount::No).
    QCoro::Task<QList<InventoryItem>> page(QString search, qint64 offset) const;
    QCoro::Task<qint64> count(QString search) const;
    queries::PagedSource<InventoryItem> pagedSource() const;

private:
    LocalDatabase *m_db;
};

// Reads of `lockers`, each with the assigned member's name.
class LockerQueries
{
public:
    explicit LockerQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}
    // 100 rows from `offset`, oldest first, then name ignoring case; search over name.
    QCoro::Task<QList<Locker>> page(QString search, qint64 offset) const;
    QCoro::Task<qint64> count(QString search) const;
    queries::PagedSource<Locker> pagedSource() const;

    static QString pageSql(bool searching);

private:
    LocalDatabase *m_db;
};

// Reads of `plans`.
class PlanQueries
{
public:
    explicit PlanQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}
    // Up to 1000 plans, newest first; search over name and description.
    QCoro::Task<QList<Plan>> list(QString search) const;
    QCoro::Task<std::optional<Plan>> byId(QString id) const;

private:
    LocalDatabase *m_db;
};

// Reads of `staff`.
class StaffQueries
{
public:
    explicit StaffQueries(LocalDatabase &db = LocalDatabase::instance()) : m_db(&db) {}
    // Every matching row in storage order; search over name and role.
    QCoro::Task<QList<StaffMember>> list(QString search) const;

private:
    LocalDatabase *m_db;
};

} // namespace trelvo
