#pragma once

#include "data/queries/PagedQuery.h"
#include "data/records/Member.h"
#include "membership/members/MemberRepository.h"
#include "ui/MapListModel.h"
#include "ui/PagedListCore.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace trelvo {

// The members the members screen shows, held for the whole run so the
// section comes back with the same pages and search, and so the member
// pickers of other dialogs offer what is loaded here.
//
// The value is one of: none (not built yet, or discarded), loading, failed
// (errorText) or a loaded snapshot (members, totalCount, pagesLoaded,
// pageSize, searchText, loadingMore). Answers of reads that were overtaken by
// a newer search, reload or discard are dropped.
class MemberListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Loaded members as maps: id, uuid, name, email, phone, health_info,
    // emergency_contact, status, photo_path ("" for none),
    // online_photo_path, shift, plan_name ("" for none), join_date (a
    // JavaScript date).
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    // The same rows for grids: appending a page keeps the view's place.
    Q_PROPERTY(trelvo::MapListModel *model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int pagesLoaded READ pagesLoaded NOTIFY changed)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)

public:
    // The program's instance lives in AppStateContainer, on the process-wide database.
    explicit MemberListState(QObject *parent);
    MemberListState(LocalDatabase &db, QObject *parent = nullptr);
    static MemberListState *create(QQmlEngine *, QJSEngine *);

    using Value = PagedListCore<Member>::Value;
    Value value() const { return m_core.value(); }
    const std::optional<queries::PagedResult<Member>> &snapshot() const { return m_core.snapshot(); }

    QVariantList members() const { return m_model->rows(); }
    MapListModel *model() const { return m_model; }
    bool loading() const { return value() == Value::Loading; }
    bool hasError() const { return value() == Value::Failed; }
    QString errorText() const { return m_core.error(); }
    bool loaded() const { return value() == Value::Loaded; }
    int totalCount() const { return snapshot() ? int(snapshot()->totalCount) : 0; }
    int pagesLoaded() const { return snapshot() ? snapshot()->page : 0; }
    int pageSize() const { return int(queries::kPageSize); }
    QString searchText() const { return snapshot() ? snapshot()->searchText : QString(); }
    bool loadingMore() const { return snapshot() && snapshot()->loadingMore; }

    // The operations, awaitable from C++. build/search/reload set the value
    // to loading and read the first page with its count; loadMore appends the
    // next page (a failure keeps the old snapshot). The member operations write,
    // then reload, and rethrow the repository's error; add and edit refuse a
    // malformed e-mail first.
    QCoro::Task<void> build();
    QCoro::Task<void> searchAsync(QString text);
    QCoro::Task<void> reloadAsync();
    QCoro::Task<void> loadMoreAsync();
    QCoro::Task<void> addMemberAsync(Member member);
    QCoro::Task<void> editMemberAsync(Member member);
    QCoro::Task<void> deleteMemberAsync(QString memberId);

    // The same for QML (started, not awaited).
    // Builds the value when there is none (screens and pickers call this when
    // they are shown).
    Q_INVOKABLE void ensureLoaded();
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void reload();
    // Drops the value; when it had been built, it is built again at once
    // (first page, no search), as the next reader would.
    Q_INVOKABLE void discard();

    // The member form's writes. `fields`: name, email (optional, trimmed; ""
    // stores none), phone, health_info, emergency_contact, status, shift,
    // photo_path ("" keeps the photo of an edited member and means none for
    // a new one). Each resolves to {success, id, error}; error is the
    // failure's text ("Please enter a valid email" for a malformed e-mail).
    // Whether the form may save this e-mail: none, or one of the right shape.
    Q_INVOKABLE bool emailAcceptable(const QString &email) const;
    Q_INVOKABLE QCoro::QmlTask addMember(const QVariantMap &fields);
    Q_INVOKABLE QCoro::QmlTask editMember(const QString &memberId, const QVariantMap &fields);
    // Resolves to {success, error}.
    Q_INVOKABLE QCoro::QmlTask deleteMember(const QString &memberId);
    // The live member as a map, or null.
    Q_INVOKABLE QCoro::QmlTask findById(const QString &memberId);
    // The plan id of the member's current subscription ("active", not ended:
    // the newest-ending one), or "" when there is none.
    Q_INVOKABLE QCoro::QmlTask currentPlanId(const QString &memberId);

    // A member as QML sees it.
    static QVariantMap toMap(const Member &member);
    // A new member from the form's fields: new id and card code, joined now,
    // expiring 30 x 24 hours later.
    static Member newMember(const QVariantMap &fields, const Timestamp &now);
    // The edited member: the form's texts, status, shift and (when chosen) photo.
    static Member editedMember(const Member &member, const QVariantMap &fields);

    MemberRepository &repository() { return m_repository; }

signals:
    void changed();

private:
    // The member being edited: from the loaded pages, else from the table.
    QCoro::Task<std::optional<Member>> memberForEdit(QString memberId);

    LocalDatabase *m_db;
    MemberRepository m_repository;
    MapListModel *m_model;
    PagedListCore<Member> m_core;
};

} // namespace trelvo
