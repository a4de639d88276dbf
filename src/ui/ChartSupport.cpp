#include "ui/ChartSupport.h"

#include <QCoreApplication>

namespace trelvo {

bool ChartSupport::available()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

} // namespace trelvo
