/*
 * Answers a search for part of a member's name from one joined string in memory, giving rowids in
 * name order. Each search first brings the list in step with the database: it reads every live
 * name again, or only the rows this connection wrote, and either way rebuilds the joined string
 * and its offsets. Entries, string and offsets describe the same members in the same order, so a
 * change to the entries must end by joining the names again.
 */
#include "data/queries/MemberNameIndex.h"

#include "data/SqlConnection.h"

#include <QStringMatcher>

#include <sqlite3.h>

#include <algorithm>

namespace trelvo {

namespace {

const QString kMembers = QStringLiteral("members");

// Live members' rowid, id and name; the whole table in name order, read off
// the covering index idx_members_name_live.
const QString kAllNames = QStringLiteral(
    "SELECT rowid, id, name FROM members WHERE is_deleted = 0 ORDER BY name COLLATE NOCASE, id");

} // namespace

QString MemberNameIndex::jsonArray(const QList<qint64> &rowids)
{
    QString json = QStringLiteral("[");
    for (const qint64 rowid : rowids) {
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += QString::number(rowid);
    }
    return json + QLatin1Char(']');
}

QString MemberNameIndex::fold(const QString &text)
{
    // A line break would let a match run from one name into the next.
    QString folded = text.toCaseFolded();
    folded.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return folded;
}

MemberNameIndex::Entry MemberNameIndex::entry(sqlite3_stmt *row)
{
    // Columns: rowid, id, name (kAllNames and the patch read).
    const auto text = [row](int column) {
        // The bytes are copied because SQLite's pointer holds only until the statement moves to
        // its next row.
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                          sqlite3_column_bytes(row, column));
    };
    Entry e{text(2), text(1), sqlite3_column_int64(row, 0), {}};
    e.folded = fold(QString::fromUtf8(e.key));
    // NOCASE: ASCII upper case as lower case, then the UTF-8 bytes.
    for (char &c : e.key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return e;
}

bool MemberNameIndex::before(const Entry &a, const Entry &b)
{
    // "Bob" and "bob" have the same key, so their ids decide, as in the ORDER BY of the full read.
    const int byName = a.key.compare(b.key);
    return byName != 0 ? byName < 0 : a.id < b.id;
}

void MemberNameIndex::bringUpToDate(SqlConnection &connection)
{
    const std::optional<QList<qint64>> written = connection.takeWrites(kMembers, "name index");
    // data_version moves when another connection to the file committed.
    const QList<Row> version = connection.rawQuery(QStringLiteral("PRAGMA data_version"));
    const qint64 dataVersion = version.isEmpty() ? -1 : version.first().values().first().toLongLong();
    if (!m_loaded || !written || dataVersion != m_dataVersion)
        load(connection);
    else if (!written->isEmpty())
        patch(connection, *written);
    // Set last: if the load for a new version throws, the old number stays and the next search
    // loads again.
    m_dataVersion = dataVersion;
}

void MemberNameIndex::load(SqlConnection &connection)
{
    m_entries.clear();
    connection.scan(kAllNames, {}, [this](sqlite3_stmt *row) { m_entries.push_back(entry(row)); });
    joinNames();
    m_loaded = true;
    ++m_loads;
}

void MemberNameIndex::patch(SqlConnection &connection, const QList<qint64> &rowids)
{
    QList<qint64> unique = rowids;
    // Both the removal of duplicates and the binary search below need sorted rowids.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    // Every written row goes out first. A deleted one is not read back, and a renamed one returns
    // at its new place.
    std::erase_if(m_entries,
                  [&](const Entry &e) { return std::binary_search(unique.begin(), unique.end(), e.rowid); });
    const QString sql = QStringLiteral("SELECT rowid, id, name FROM members"
                                       " WHERE rowid IN (SELECT value FROM json_each(?)) AND is_deleted = 0");
    connection.scan(sql, {jsonArray(unique)}, [this](sqlite3_stmt *row) {
        Entry e = entry(row);
        const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), e, &MemberNameIndex::before);
        m_entries.insert(at, std::move(e));
    });
    joinNames();
}

void MemberNameIndex::joinNames()
{
    qsizetype length = 0;
    for (const Entry &e : m_entries)
        length += e.folded.size() + 1;
    m_text.clear();
    m_text.reserve(length);
    m_ends.clear();
    m_ends.reserve(m_entries.size());
    for (const Entry &e : m_entries) {
        m_text += e.folded;
        // Taken before the line break is added, so it is the offset of the break itself: "ann" and
        // "bo" give "ann\nbo\n" with ends 3 and 6.
        m_ends.push_back(m_text.size());
        m_text += QLatin1Char('\n');
    }
}

QList<qint64> MemberNameIndex::find(SqlConnection &connection, const QString &text, int limit)
{
    bringUpToDate(connection);
    QList<qint64> found;
    if (limit <= 0)
        return found;
    const QString needle = fold(text);
    if (needle.isEmpty()) {
        for (size_t i = 0; i < m_entries.size() && found.size() < limit; ++i)
            found << m_entries[i].rowid;
        return found;
    }
    // Both sides are already folded, so an exact comparison is enough.
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    qsizetype from = 0;
    while (found.size() < limit) {
        // With ends 3 and 6, a match at 5 belongs to entry 1, the first end above 5.
        const qsizetype at = matcher.indexIn(m_text, from);
        if (at < 0)
            break;
        // The name the match lies in: the first whose end is past it.
        const auto name = size_t(std::upper_bound(m_ends.begin(), m_ends.end(), at) - m_ends.begin());
        found << m_entries[name].rowid;
        // Going on after the line break lists a member once, however often the text occurs in the
        // name.
        from = m_ends[name] + 1;
    }
    return found;
}

} // namespace trelvo
