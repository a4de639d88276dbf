#pragma once

#include <QList>
#include <QString>

// Finds the literal texts a source file hands to the translation functions:
// qsTr/qsTranslate/QT_TR_NOOP/QT_TRANSLATE_NOOP in QML and JavaScript,
// tr/translate/QT_TR_NOOP/QT_TRANSLATE_NOOP and AppLocalizations::text in C++.
// Texts built at run time (qsTr(variable)) are not seen.
struct FoundText
{
    QString text;
    int line;
};

QList<FoundText> translatableTexts(const QString &code);
