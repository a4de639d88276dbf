#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace trelvo {

class LocalDatabase;

// What a subscription card looks up for itself: its plan (name, price) and
// its member (name), each read from the table when the ids are set. A plan or
// member that is missing (deleted, never synced) or whose read failed is
// "not found"; the card then shows its fallback texts.
class SubscriptionCardData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString planId READ planId WRITE setPlanId NOTIFY planIdChanged)
    Q_PROPERTY(QString memberId READ memberId WRITE setMemberId NOTIFY memberIdChanged)
    Q_PROPERTY(bool planLoading READ planLoading NOTIFY planChanged)
    Q_PROPERTY(bool planFound READ planFound NOTIFY planChanged)
    // The read itself failed (as opposed to finding no plan).
    Q_PROPERTY(bool planFailed READ planFailed NOTIFY planChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY planChanged)
    Q_PROPERTY(double planPrice READ planPrice NOTIFY planChanged)
    Q_PROPERTY(bool memberLoading READ memberLoading NOTIFY memberChanged)
    Q_PROPERTY(bool memberFound READ memberFound NOTIFY memberChanged)
    Q_PROPERTY(QString memberName READ memberName NOTIFY memberChanged)

public:
    explicit SubscriptionCardData(QObject *parent = nullptr);
    SubscriptionCardData(LocalDatabase &db, QObject *parent = nullptr);

    QString planId() const { return m_planId; }
    void setPlanId(const QString &id);
    QString memberId() const { return m_memberId; }
    void setMemberId(const QString &id);

    bool planLoading() const { return m_planLoading; }
    bool planFound() const { return m_planFound; }
    bool planFailed() const { return m_planFailed; }
    QString planName() const { return m_planName; }
    double planPrice() const { return m_planPrice; }
    bool memberLoading() const { return m_memberLoading; }
    bool memberFound() const { return m_memberFound; }
    QString memberName() const { return m_memberName; }

signals:
    void planIdChanged();
    void memberIdChanged();
    void planChanged();
    void memberChanged();

private:
    // Static, with a guarded pointer: the card may be gone when the read ends.
    static void lookUpPlan(QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
                           quint64 generation);
    static void lookUpMember(QPointer<SubscriptionCardData> self, LocalDatabase *db, QString id,
                             quint64 generation);

    LocalDatabase *m_db;
    QString m_planId;
    QString m_memberId;
    bool m_planLoading = false;
    bool m_planFound = false;
    bool m_planFailed = false;
    QString m_planName;
    double m_planPrice = 0;
    bool m_memberLoading = false;
    bool m_memberFound = false;
    QString m_memberName;
    quint64 m_planGeneration = 0;
    quint64 m_memberGeneration = 0;
};

} // namespace trelvo
