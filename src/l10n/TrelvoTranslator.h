#pragma once

#include <QTranslator>

namespace trelvo {

// Every text of the program lives in one Linguist context, "Trelvo", while
// qsTr() in QML asks with the file name and tr() with the class name as the
// context. This translator answers any context from the shared one, so a text
// is found wherever it is used; it falls back to the context that was asked.
class TrelvoTranslator : public QTranslator
{
    Q_OBJECT
public:
    static constexpr const char *sharedContext = "Trelvo";

    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};

} // namespace trelvo
