/*
 * Turns each paging or filter request into one call of load(), which publishes the loading state,
 * reads the count and the page in one database job, and then publishes the rows or the error.
 * Requests may overlap: they share m_generation, and only the newest may apply its answer.
 * Exporting runs beside this with its own flag, counters and signal, and takes from the page state
 * only the current filter and the last known total.
 */
#include "reports/attendance/AttendanceLogState.h"

#include "app/AppStateContainer.h"
#include "common/AppError.h"
#include "data/Timestamp.h"
#include "reports/attendance/AttendanceCsv.h"
#include "settings/Formatting.h"

#include <QDateTime>
#include <QStandardPaths>

#include <algorithm>

namespace trelvo {

namespace {

// The same keys that toMap() fills in, so a change here needs one there.
const QStringList kRoles = {
    QStringLiteral("id"),        QStringLiteral("member_id"), QStringLiteral("member_name"),
    QStringLiteral("known"),     QStringLiteral("initial"),   QStringLiteral("photo_path"),
    QStringLiteral("date_text"), QStringLiteral("time_text"),
};

struct Loaded
{
    QList<Row> rows;
    qint64 total = 0;
    int page = 1;
};

// The count, then the page kept within the pages the count gives, in one job.
Loaded loadJob(SqlConnection &c, const AttendanceFilter &filter, int page, int pageSize)
{
    Loaded loaded;
    loaded.total = AttendanceQueries::count(c, filter);
    // Rounds up: 201 rows at 100 a page give (201 + 99) / 100 = 3 pages. The minimum of 1 keeps
    // the clamp range below valid when nothing matches.
    const qint64 pages = std::max<qint64>(1, (loaded.total + pageSize - 1) / pageSize);
    loaded.page = int(std::clamp<qint64>(page, 1, pages));
    // Widened before multiplying so that a large offset cannot overflow int; page 3 of 100 rows
    // skips 200.
    loaded.rows = AttendanceQueries::namedPage(c, filter, pageSize, qint64(pageSize) * (loaded.page - 1));
    return loaded;
}

QCoro::Task<Loaded> read(LocalDatabase &db, AttendanceFilter filter, int page, int pageSize)
{
    // Captured by value, because the job runs on the worker and may outlive this call's arguments.
    return db.run([filter = std::move(filter), page, pageSize](SqlConnection &c) {
        return loadJob(c, filter, page, pageSize);
    });
}

std::optional<QDate> dayOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    // A date with a time is moved to local time before its day is taken: 22:30 UTC on 1 May is 2
    // May at UTC+3. Text that is no real date, such as 2024-02-30, counts as no bound.
    QDate day;
    if (value.typeId() == QMetaType::QDate)
        day = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        day = value.toDateTime().toLocalTime().date();
    else
        day = QDate::fromString(value.toString(), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

Timestamp startOf(const QDate &day)
{
    return Timestamp::fromFields({day.year(), day.month(), day.day()});
}

} // namespace

AttendanceLogState::AttendanceLogState(QObject *parent)
    : AttendanceLogState(LocalDatabase::instance(), parent)
{
}

AttendanceLogState::AttendanceLogState(LocalDatabase &db, QObject *parent)
    : QObject(parent), m_db(&db), m_model(new MapListModel(kRoles, this))
{
}

AttendanceLogState *AttendanceLogState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = AppStateContainer::instance().holder<AttendanceLogState>();
    // Otherwise the QML engine would take ownership of the singleton and could delete an object
    // the container still hands out.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

int AttendanceLogState::pageCount() const
{
    // The same rounding as in loadJob(), so the page kept there never exceeds this count after a
    // load.
    return int(std::max<qint64>(1, (m_total + m_pageSize - 1) / m_pageSize));
}

double AttendanceLogState::exportProgress() const
{
    // Capped because check-ins added after the total was taken can push the written count past it.
    // A total of 0 gives 0.0 instead of a division by zero.
    return m_exportTotal > 0 ? std::min(1.0, double(m_exportWritten) / double(m_exportTotal)) : 0.0;
}

void AttendanceLogState::ensureLoaded()
{
    // A failed read also leaves None, so calling this again does not retry it.
    if (m_value == Value::None)
        load(m_filter, 1, m_pageSize);
}

void AttendanceLogState::readCountAhead()
{
    // The dropped task runs on by itself with nobody awaiting it, so the coroutine has to catch
    // its own failures.
    readCountAheadAsync();
}

QCoro::Task<void> AttendanceLogState::readCountAheadAsync()
{
    try {
        auto count = AttendanceQueries(*m_db).count(AttendanceFilter{});
        co_await std::move(count);
    } catch (const std::exception &) {
        // Left to the first visit, which counts again and shows its error.
    }
}

void AttendanceLogState::reloadShown()
{
    if (m_value != Value::None)
        load(m_filter, m_page, m_pageSize);
}

void AttendanceLogState::goToPage(int page)
{
    load(m_filter, page, m_pageSize);
}

void AttendanceLogState::setPageSize(int size)
{
    // The page-count formulas divide by the size, so zero or a negative number falls back to the
    // default.
    load(m_filter, 1, size > 0 ? size : kDefaultPageSize);
}

void AttendanceLogState::applyFilters(const QString &memberId, const QVariant &firstDay,
                                      const QVariant &lastDay)
{
    load(filterFor(memberId, firstDay, lastDay), 1, m_pageSize);
}

void AttendanceLogState::reset()
{
    load({}, 1, kDefaultPageSize);
}

AttendanceFilter AttendanceLogState::filterFor(const QString &memberId, const QVariant &firstDay,
                                               const QVariant &lastDay)
{
    AttendanceFilter filter;
    if (!memberId.isEmpty())
        filter.memberId = memberId;
    std::optional<QDate> first = dayOf(firstDay);
    std::optional<QDate> last = dayOf(lastDay);
    if (first && last && *last < *first)
        std::swap(first, last);
    if (first)
        filter.from = startOf(*first);
    // The bound is exclusive, so a last day of 31 May becomes the start of 1 June and a check-in
    // at 23:59:59 on the 31st still matches. Equal first and last days cover that one day.
    if (last)
        filter.before = startOf(last->addDays(1));
    return filter;
}

QCoro::Task<void> AttendanceLogState::load(AttendanceFilter filter, int page, int pageSize)
{
    // Marks this call as the newest. If page 2 is requested as generation 5 and page 3 as 6, the
    // answer for 5 finds 6 below and leaves without touching the state, whether it succeeded or
    // failed.
    const quint64 generation = ++m_generation;
    m_filter = filter;
    m_pageSize = pageSize;
    // Only the lower limit is known before the count; the upper one arrives with loaded->page.
    m_page = std::max(1, page);
    m_value = Value::Loading;
    m_error.clear();
    m_model->clear();
    emit changed();
    std::optional<Loaded> loaded;
    QString error;
    try {
        auto task = read(*m_db, std::move(filter), page, pageSize);
        loaded = co_await std::move(task);
    } catch (const std::exception &e) {
        // Kept in a local until the generation check, so an overtaken failure cannot replace the
        // newer request's state.
        error = trelvo::errorText(e);
    }
    if (generation != m_generation)
        co_return;
    if (loaded) {
        QVariantList maps;
        maps.reserve(loaded->rows.size());
        for (const Row &row : std::as_const(loaded->rows))
            maps.append(toMap(row));
        m_total = loaded->total;
        m_page = loaded->page;
        m_model->reset(std::move(maps));
        m_value = Value::Loaded;
    } else {
        // pageCount() falls back to 1, but m_page keeps the requested page, so reloadShown() asks
        // for it again.
        m_total = 0;
        m_value = Value::Failed;
        m_error = error;
    }
    emit changed();
}

QVariantMap AttendanceLogState::toMap(const Row &row)
{
    // Decided by null, not by emptiness: a member stored with an empty name is still known and
    // gets "?" as the initial.
    const bool known = !row.isNull(u"member_name");
    const QString name = known ? row.value(u"member_name").toString() : QString();
    // Trimmed for the initial only; the name itself is shown as stored.
    const QString trimmed = name.trimmed();
    QVariantMap map{
        {QStringLiteral("id"), row.value(u"id").toString()},
        {QStringLiteral("member_id"), row.value(u"member_id").toString()},
        {QStringLiteral("member_name"), name},
        {QStringLiteral("known"), known},
        {QStringLiteral("initial"), trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper()},
        {QStringLiteral("photo_path"), row.value(u"photo_path").toString()},
    };
    const QString stored = row.value(u"check_in").toString();
    if (const std::optional<Timestamp> when = Timestamp::parse(stored)) {
        const QDateTime local = when->toLocal().toDateTime();
        map.insert(QStringLiteral("date_text"), formatDateMedium(local));
        map.insert(QStringLiteral("time_text"), formatTimeShort(local));
    } else {
        // A time that cannot be parsed is shown as it was stored rather than hidden.
        map.insert(QStringLiteral("date_text"), stored);
        map.insert(QStringLiteral("time_text"), QString());
    }
    return map;
}

QString AttendanceLogState::suggestedExportName() const
{
    return QStringLiteral("attendance_%1.csv")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QUrl AttendanceLogState::documentsFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QCoro::QmlTask AttendanceLogState::exportCsv(const QUrl &file, const QStringList &headers,
                                             const QString &unknownMember)
{
    return exportTo(file.isLocalFile() ? file.toLocalFile() : file.toString(), headers, unknownMember);
}

QCoro::Task<QVariant> AttendanceLogState::exportTo(QString path, QStringList headers, QString unknownMember)
{
    // The flag and both counters serve a single run, so a second call is refused before it can
    // reset them.
    if (m_exporting)
        co_return QVariantMap{{QStringLiteral("success"), false},
                              {QStringLiteral("error"), QStringLiteral("An export is already running")}};
    m_exporting = true;
    m_exportWritten = 0;
    // Fixed for the run, since a page load during the export may change m_total. It only scales
    // the progress; the rows written do not depend on it.
    m_exportTotal = m_total;
    emit exportChanged();
    QVariantMap answer;
    try {
        // The filter is passed by value, so filters applied while the export runs do not change
        // what goes into the file.
        auto task =
            AttendanceCsv::write(*m_db, m_filter, path, {headers, unknownMember}, [this](qint64 written) {
                m_exportWritten = written;
                emit exportChanged();
            });
        const qint64 rows = co_await std::move(task);
        answer = {{QStringLiteral("success"), true},
                  {QStringLiteral("path"), path},
                  {QStringLiteral("rows"), rows}};
    } catch (const std::exception &e) {
        answer = {{QStringLiteral("success"), false}, {QStringLiteral("error"), trelvo::errorText(e)}};
    }
    // Reached after success and after a caught failure alike; if it stayed set, every later export
    // would be refused.
    m_exporting = false;
    emit exportChanged();
    co_return answer;
}

} // namespace trelvo
