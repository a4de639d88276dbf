#pragma once

#include "data/LocalDatabase.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// Members found by name in the database as the user types, for the shared
// SearchableComboBox and the check-in's member search: whatever the size of
// the gym, not only the members a list has loaded.
//
//   MemberSearchSource { id: found; query: picker.filterText }
//   SearchableComboBox { id: picker; model: found.results }
//
// Each result is a map: id, name, cardCode (what the member's card holds),
// photo_path, status, plan_name. Answers to an older query are dropped. Made
// in QML, it searches once at once (the empty query lists the first members
// by name), so a picker opened before anything is typed offers members
// instead of an empty list.
class MemberSearchSource : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY queryChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Whether results answer the latest query (false before the first
    // answer and while a newer query runs).
    Q_PROPERTY(bool answered READ answered NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY resultsChanged)

public:
    static constexpr int kDefaultLimit = 50;

    explicit MemberSearchSource(QObject *parent = nullptr);
    // On another database (tests).
    explicit MemberSearchSource(LocalDatabase &db, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    QVariantList results() const { return m_results; }
    bool loading() const { return m_loading; }
    bool answered() const { return m_ticket > 0 && !m_loading; }
    QString errorText() const { return m_error; }

    // Searches again for the current query (a picker opening, new members).
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void queryChanged();
    void resultsChanged();
    void loadingChanged();

private:
    QCoro::Task<void> search(quint64 ticket, QString query, int limit);

    LocalDatabase *m_db;
    QString m_query;
    int m_limit = kDefaultLimit;
    QVariantList m_results;
    QString m_error;
    quint64 m_ticket = 0;
    bool m_loading = false;
};

} // namespace trelvo
