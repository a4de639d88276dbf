/*
 * Looks a text up in the shared context, then in the caller's own, but only if that one is
 * non-null and different, which avoids repeating a failed lookup.
 */
#include "l10n/TrelvoTranslator.h"

namespace trelvo {

QString TrelvoTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                    int n) const
{
    QString text = QTranslator::translate(sharedContext, sourceText, disambiguation, n);
    if (text.isEmpty() && context && qstrcmp(context, sharedContext) != 0)
        text = QTranslator::translate(context, sourceText, disambiguation, n);
    return text;
}

} // namespace trelvo
