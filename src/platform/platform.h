// The services of the machine that a run uses, bundled so that the driver can
// hand them to each phase and tests can replace any of them.
#ifndef TESSARON_PLATFORM_PLATFORM_H_
#define TESSARON_PLATFORM_PLATFORM_H_

#include "platform/clock.h"
#include "platform/command_processor.h"
#include "platform/file_system.h"

namespace tessaron {

struct Platform {
  FileSystem& files;
  Clock& clock;
  CommandProcessor& commands;
};

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_PLATFORM_H_
