#include "membership/members/MemberRepository.h"

#include "common/AppError.h"
#include "data/TrackedWrites.h"
#include "data/queries/PagedQuery.h"

namespace trelvo {

namespace {

const QString kMembers = QStringLiteral("members");

// The guard and the six table changes, run on the worker inside one
// transaction so the guard sees exactly what the cascade changes.
qint64 deleteWithCascade(TrackedTransaction &t, const QString &memberId)
{
    const QVariantList byMember{memberId};
    const QList<Row> active = t.connection().rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) FROM memberships WHERE member_id = ? AND status = 'active' AND is_deleted = 0"),
        byMember);
    if (queries::countFrom(active) > 0)
        throw AppError(MemberRepository::activeMembershipError());

    const QString where = QStringLiteral("member_id = ?");
    const qint64 changed = t.softDelete(kMembers, memberId);
    t.updateWhere(QStringLiteral("invoices"), Row{{QStringLiteral("membership_id"), QVariant()}}, where,
                  byMember);
    // Soft deletes, so they travel: removed outright, the backend and the
    // other PCs would keep them and the next full download bring them back.
    t.softDeleteWhere(QStringLiteral("memberships"), where, byMember);
    t.softDeleteWhere(QStringLiteral("attendance"), where, byMember);
    t.updateWhere(QStringLiteral("lockers"), Row{{QStringLiteral("member_id"), QVariant()}}, where, byMember);
    t.updateWhere(QStringLiteral("product_sales"), Row{{QStringLiteral("member_id"), QVariant()}}, where,
                  byMember);
    return changed;
}

QCoro::Task<qint64> runDelete(LocalDatabase &db, QString memberId)
{
    auto job = [memberId](TrackedTransaction &t) { return deleteWithCascade(t, memberId); };
    return TrackedWrites(db).transaction(std::move(job));
}

} // namespace

QCoro::Task<qint64> MemberRepository::insert(Member member) const
{
    return TrackedWrites(*m_db).insert(kMembers, member.toRow());
}

QCoro::Task<qint64> MemberRepository::update(Member member) const
{
    return TrackedWrites(*m_db).update(kMembers, member.toRow());
}

QCoro::Task<qint64> MemberRepository::remove(QString memberId) const
{
    return runDelete(*m_db, std::move(memberId));
}

QCoro::Task<std::optional<Member>> MemberRepository::findById(QString memberId) const
{
    return m_queries.byId(std::move(memberId));
}

} // namespace trelvo
