#include "reports/attendance/AttendanceCsv.h"

#include "common/AppError.h"
#include "data/Timestamp.h"

#include <QSaveFile>

#include <sqlite3.h>

#include <memory>

namespace trelvo {

namespace {

// The open file and where the walk stands, shared by the slices; touched on
// the database worker only.
struct Walk
{
    std::unique_ptr<QSaveFile> file;
    AttendanceFilter filter;
    AttendanceCsv::Texts texts;
    // The last row written: slices follow it in the index's order (check_in,
    // then rowid, both descending), rows without a check_in last.
    QVariant lastCheckIn; // with its storage class, so the order holds
    qint64 lastRowid = 0;
    bool started = false;
    bool inNulls = false;
    bool done = false;
    qint64 written = 0;
};

QString text(sqlite3_stmt *stmt, int column)
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(stmt, column)) : QString();
}

QVariant value(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(stmt, column));
    }
}

bool localForm(QStringView s)
{
    if (s.size() < 19 || s[4] != u'-' || s[7] != u'-' || (s[10] != u'T' && s[10] != u' ') || s[13] != u':' ||
        s[16] != u':')
        return false;
    for (qsizetype i = 19; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!(c.isDigit() || c == u'.' || c == u','))
            return false;
    }
    return true;
}

// Where a spreadsheet may start a cell: a field's start, and after each
// separator it might be told to split on, or a line break.
bool startsACell(QChar c)
{
    return QStringView(u",;\t\r\n").contains(c);
}

// What makes a spreadsheet read a cell as a formula, in ASCII and fullwidth
// (which some spreadsheets fold to ASCII).
bool isFormulaTrigger(QChar c)
{
    return QStringView(u"=+-@\t\r\uFF1D\uFF0B\uFF0D\uFF20").contains(c);
}

QString sliceSql(const QString &condition, const Walk &walk)
{
    const QString names =
        QStringLiteral("SELECT a.rid, a.check_in, a.member_id, m.name FROM (%1) a"
                       " LEFT JOIN members m ON m.id = a.member_id AND m.is_deleted = 0 ORDER BY %2");
    if (walk.inNulls) {
        return names.arg(QStringLiteral("SELECT rowid AS rid, check_in, member_id FROM attendance WHERE ") +
                             condition + QStringLiteral(" AND check_in IS NULL") +
                             (walk.started ? QStringLiteral(" AND rowid < ?") : QString()) +
                             QStringLiteral(" ORDER BY rowid DESC LIMIT ?"),
                         QStringLiteral("a.rid DESC"));
    }
    return names.arg(QStringLiteral("SELECT rowid AS rid, check_in, member_id FROM attendance WHERE ") +
                         condition + QStringLiteral(" AND check_in IS NOT NULL") +
                         (walk.started ? QStringLiteral(" AND check_in <= ? AND (check_in < ? OR rowid < ?)")
                                       : QString()) +
                         QStringLiteral(" ORDER BY check_in DESC, rowid DESC LIMIT ?"),
                     QStringLiteral("a.check_in DESC, a.rid DESC"));
}

void openFile(Walk &walk, const QString &path)
{
    walk.file = std::make_unique<QSaveFile>(path);
    if (!walk.file->open(QIODevice::WriteOnly))
        throw AppError(walk.file->errorString());
    QByteArray head("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < walk.texts.headers.size(); ++i) {
        if (i)
            head += ',';
        head += AttendanceCsv::field(walk.texts.headers.at(i));
    }
    head += "\r\n";
    if (walk.file->write(head) != head.size())
        throw AppError(walk.file->errorString());
}

// One slice: up to kSliceRows rows appended. Returns the running count.
qint64 writeSlice(SqlConnection &c, Walk &walk)
{
    auto [condition, args] = attendanceCondition(walk.filter);
    if (walk.started) {
        if (walk.inNulls)
            args << walk.lastRowid;
        else
            args << walk.lastCheckIn << walk.lastCheckIn << walk.lastRowid;
    }
    args << AttendanceCsv::kSliceRows;
    QByteArray out;
    qint64 rows = 0;
    c.scan(sliceSql(condition, walk), args, [&](sqlite3_stmt *stmt) {
        walk.lastRowid = sqlite3_column_int64(stmt, 0);
        walk.lastCheckIn = value(stmt, 1);
        const auto [date, time] = AttendanceCsv::dateAndTime(text(stmt, 1));
        const bool known = sqlite3_column_type(stmt, 3) != SQLITE_NULL;
        out += AttendanceCsv::field(date);
        out += ',';
        out += AttendanceCsv::field(time);
        out += ',';
        out += AttendanceCsv::field(known ? text(stmt, 3) : walk.texts.unknownMember);
        out += ',';
        out += AttendanceCsv::field(text(stmt, 2));
        out += "\r\n";
        ++rows;
    });
    walk.started = true;
    if (rows < AttendanceCsv::kSliceRows) {
        // The dated rows are through: the undated ones follow, unless a date
        // range already excludes them.
        if (!walk.inNulls && !walk.filter.from && !walk.filter.to && !walk.filter.before) {
            walk.inNulls = true;
            walk.started = false;
        } else {
            walk.done = true;
        }
    }
    if (!out.isEmpty() && walk.file->write(out) != out.size())
        throw AppError(walk.file->errorString());
    walk.written += rows;
    return walk.written;
}

qint64 startJob(SqlConnection &c, const std::shared_ptr<Walk> &walk, const QString &path)
{
    Q_UNUSED(c);
    openFile(*walk, path);
    return 0;
}

void finishJob(const std::shared_ptr<Walk> &walk, bool keep)
{
    if (!walk->file)
        return;
    if (keep) {
        if (!walk->file->commit()) {
            const QString error = walk->file->errorString();
            walk->file.reset();
            throw AppError(error);
        }
    } else {
        walk->file->cancelWriting();
    }
    walk->file.reset();
}

QCoro::Task<qint64> start(LocalDatabase &db, std::shared_ptr<Walk> walk, QString path)
{
    return db.run([walk, path](SqlConnection &c) { return startJob(c, walk, path); });
}

QCoro::Task<qint64> slice(LocalDatabase &db, std::shared_ptr<Walk> walk)
{
    return db.run([walk](SqlConnection &c) { return writeSlice(c, *walk); });
}

QCoro::Task<bool> finish(LocalDatabase &db, std::shared_ptr<Walk> walk, bool keep)
{
    return db.run([walk, keep](SqlConnection &) {
        finishJob(walk, keep);
        return true;
    });
}

} // namespace

QCoro::Task<qint64> AttendanceCsv::write(LocalDatabase &db, AttendanceFilter filter, QString path,
                                         Texts texts, std::function<void(qint64)> progress)
{
    auto walk = std::make_shared<Walk>();
    walk->filter = std::move(filter);
    walk->texts = std::move(texts);
    std::exception_ptr failure;
    try {
        co_await start(db, walk, path);
        while (!walk->done) {
            const qint64 written = co_await slice(db, walk);
            if (progress)
                progress(written);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The file is closed on the worker that wrote it, kept or dropped.
    if (failure) {
        co_await finish(db, walk, false);
        std::rethrow_exception(failure);
    }
    co_await finish(db, walk, true);
    co_return walk->written;
}

QByteArray AttendanceCsv::field(const QString &text)
{
    // An apostrophe goes at every place a cell may start whose first visible
    // character (past blanks and quotes) would start a formula, so that no
    // separator or line break a spreadsheet splits on leaves one live.
    QString value;
    value.reserve(text.size() + 2);
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == 0 || startsACell(text.at(i - 1))) {
            qsizetype next = i;
            while (next < text.size() && (text.at(next) == u' ' || text.at(next) == u'"'))
                ++next;
            if (next < text.size() && isFormulaTrigger(text.at(next)))
                value += QLatin1Char('\'');
        }
        if (i < text.size())
            value += text.at(i);
    }
    const bool quote = value.contains(QLatin1Char('"')) || value.contains(QLatin1Char(',')) ||
                       value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('\t')) ||
                       value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                       value != value.trimmed();
    if (!quote)
        return value.toUtf8();
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + value.toUtf8() + '"';
}

std::pair<QString, QString> AttendanceCsv::dateAndTime(const QString &stored)
{
    if (localForm(stored))
        return {stored.left(10), stored.mid(11, 8)};
    if (const std::optional<Timestamp> when = Timestamp::parse(stored)) {
        const QDateTime local = when->toLocal().toDateTime();
        return {local.toString(QStringLiteral("yyyy-MM-dd")), local.toString(QStringLiteral("HH:mm:ss"))};
    }
    return {stored, QString()};
}

} // namespace trelvo
