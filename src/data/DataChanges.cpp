/*
 * Creates the one shared DataChanges on first use.
 */
#include "data/DataChanges.h"

namespace trelvo {

DataChanges &DataChanges::instance()
{
    static DataChanges changes;
    return changes;
}

} // namespace trelvo
