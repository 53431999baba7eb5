/*
 * Hands out one process-wide settings object, built on first use.
 */
#include "seqio/databases/NetworkSettings.h"

namespace korvi::seqio {

NetworkSettings& networkSettings() {
    static NetworkSettings settings;
    return settings;
}

}  // namespace korvi::seqio
