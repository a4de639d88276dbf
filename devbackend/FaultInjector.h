#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace trelvo::devbackend {

// Failures injected on request, for tests of what clients do when the
// network or the server lets them down. Only reachable through the admin API,
// which is off unless the backend is started with --enable-admin.
//
// A rule matches requests by method ("*" for any) and path prefix, and acts
// on the next `times` matching requests (-1: until the rules are cleared),
// after letting the first `skip` of them through:
//   "status"       answer with `status` (default 500) without running the request
//   "status-after" run the request (its writes commit), then answer `status`
//   "delay"        wait `delayMs`, then run and answer normally
//   "drop"         close the connection without an answer, request not run
//   "drop-after"   run the request, then send half the answer and close
//   "hold-commit"  run the request but keep its transaction open `delayMs`
//                  before committing (a write that commits late)
struct FaultRule
{
    enum class Action
    {
        Status,
        StatusAfter,
        Delay,
        Drop,
        DropAfter,
        HoldCommit
    };

    int id = 0;
    QByteArray method = "*";
    QByteArray pathPrefix;
    Action action = Action::Status;
    int status = 500;
    int delayMs = 0;
    int times = 1;
    int skip = 0;
    int hits = 0;

    static std::optional<FaultRule> fromJson(const QJsonObject &json, QString *error);
    QJsonObject toJson() const;
};

class FaultInjector
{
public:
    int add(FaultRule rule);
    void clear();
    QJsonArray list() const;
    // The rule that takes this request, if any; counts it as used.
    std::optional<FaultRule> take(const QByteArray &method, const QByteArray &path);

private:
    mutable QMutex m_mutex;
    QList<FaultRule> m_rules;
    int m_nextId = 1;
};

} // namespace trelvo::devbackend
