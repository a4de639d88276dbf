/*
 * Hands control to runApplication; the macro pulls in the statically linked QML plugin.
 */
#include "app/Startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

int main(int argc, char *argv[])
{
    return trelvo::runApplication(argc, argv);
}
