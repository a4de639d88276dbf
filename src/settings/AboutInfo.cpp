/*
 * Hands QML the version and the developer's contact lines, each decoded as UTF-8 from a constant
 * in the generated header, so a new value needs a rebuild.
 */
#include "settings/AboutInfo.h"

#include "settings/AboutInfo.generated.h"

namespace trelvo {

QString AboutInfo::version()
{
    return QString::fromUtf8(generated::kVersion);
}

QString AboutInfo::developerName()
{
    return QString::fromUtf8(generated::kDeveloperName);
}

QString AboutInfo::email()
{
    return QString::fromUtf8(generated::kDeveloperEmail);
}

QString AboutInfo::phone1()
{
    return QString::fromUtf8(generated::kDeveloperPhone1);
}

QString AboutInfo::phone2()
{
    return QString::fromUtf8(generated::kDeveloperPhone2);
}

} // namespace trelvo
