#include "platform/StandardDescriptors.h"

#include <fcntl.h>

void HoldClosedStandardDescriptors() {
  // open() takes the lowest free number, so each placeholder lands where the gap is.
  if (fcntl(0, F_GETFD) < 0) open("/dev/null", O_WRONLY);
  if (fcntl(1, F_GETFD) < 0) open("/dev/null", O_RDONLY);
  if (fcntl(2, F_GETFD) < 0) open("/dev/null", O_WRONLY);
}
