/*
 * Translation calls are found by matching regular expressions against the raw source text, so no
 * parser or moc data is needed. translatableTexts runs each call pattern over the whole text,
 * takes the last quoted literal of a match and passes it, quotes included, to unescape. Results
 * come grouped by pattern, not in source order.
 */
#include "textscanner.h"

#include <QRegularExpression>

namespace {

// The text of a quoted literal, with its escapes resolved.
QString unescape(const QString &literal)
{
    QString text;
    // Starts after the opening quote and stops before the closing one.
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c != QLatin1Char('\\') || i + 2 >= literal.size()) {
            text += c;
            continue;
        }
        const QChar next = literal[++i];
        if (next == QLatin1Char('n')) {
            text += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            text += QLatin1Char('\t');
        } else if (next == QLatin1Char('u') && i + 4 < literal.size()) {
            text += QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else {
            text += next;
        }
    }
    return text;
}

} // namespace

QList<FoundText> translatableTexts(const QString &code)
{
    // A double- or single-quoted literal on one line.
    static const QString literal = QStringLiteral(R"(("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'))");
    static const QString wrapper = QStringLiteral(R"((?:QStringLiteral\(|QLatin1String\(|u8?)?\s*)");
    // Only the literals are capturing groups, so the last group is the text even when a context
    // precedes it.
    static const QList<QRegularExpression> calls{
        QRegularExpression(QStringLiteral(R"(\b(?:qsTr|tr|QT_TR_NOOP)\(\s*)") + literal),
        QRegularExpression(QStringLiteral(R"(\b(?:qsTranslate|translate|QT_TRANSLATE_NOOP)\(\s*)") + literal +
                           QStringLiteral(R"(\s*,\s*)") + literal),
        QRegularExpression(QStringLiteral(R"(\bAppLocalizations::text\(\s*)") + wrapper + literal),
    };
    QList<FoundText> found;
    for (const QRegularExpression &call : calls) {
        for (const auto &match : call.globalMatch(code)) {
            const int line = int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
            found.append({unescape(match.captured(match.lastCapturedIndex())), line});
        }
    }
    return found;
}
