#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

struct sqlite3_stmt;

namespace trelvo {

class SqlConnection;

// The names of the live members in name order, kept in memory with the
// worker's connection (SqlConnection::attached). A search by part of a name
// then reads one string, well under a millisecond at 100,000 members, where
// SQL would walk every index entry on each keystroke when little matches.
// The rows this connection wrote since are read again one by one; after a
// large write, or a commit by another connection, the whole list is.
class MemberNameIndex
{
public:
    // Rowids of up to `limit` live members whose name contains `text`
    // (compared case-folded, every character literal), in the order of
    // ORDER BY name COLLATE NOCASE, id. An empty text gives the first ones.
    QList<qint64> find(SqlConnection &connection, const QString &text, int limit);

    // "[1,2,3]": a list of rowids as one argument, for json_each(?), so a
    // statement serves any number of them.
    static QString jsonArray(const QList<qint64> &rowids);

    // How many times the whole list was read from the file (tests).
    int loads() const { return m_loads; }

private:
    struct Entry
    {
        QByteArray key; // the name as COLLATE NOCASE compares it
        QByteArray id;
        qint64 rowid = 0;
        QString folded;
    };
    static QString fold(const QString &text);
    static Entry entry(sqlite3_stmt *row);
    static bool before(const Entry &a, const Entry &b);
    void bringUpToDate(SqlConnection &connection);
    void load(SqlConnection &connection);
    void patch(SqlConnection &connection, const QList<qint64> &rowids);
    void joinNames();

    std::vector<Entry> m_entries;
    // Each folded name followed by '\n'; m_ends[i] is the offset of entry i's '\n'.
    QString m_text;
    std::vector<qsizetype> m_ends;
    bool m_loaded = false;
    qint64 m_dataVersion = -1;
    int m_loads = 0;
};

} // namespace trelvo
